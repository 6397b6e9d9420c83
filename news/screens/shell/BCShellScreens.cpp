/*
 * Fills the kit's screen table with the shell's pages. Articles become detail pages. The profile
 * factory captures a copy of that same article factory, so articles opened from a profile open the
 * same way.
 */
#include "news/screens/shell/BCShellScreens.h"

#include "news/screens/article/BCBrivoDetailsArticleViewController.h"
#include "news/screens/profile/BCBrivoProfileViewController.h"

BCKitScreens BCShellScreens() {
    BCKitScreens screens;
    screens.article = [](const core::Ref<BCArticle>& article) -> core::Ref<ui::ViewController> {
        return BCBrivoDetailsArticleViewController::initWithArticle(article);
    };
    screens.profile = [article = screens.article](
                          const core::Ref<BCUser>& user,
                          const core::Ref<BCInstance>& instance) -> core::Ref<ui::ViewController> {
        return BCBrivoProfileViewController::initWithUser(user, instance, article);
    };
    return screens;
}
