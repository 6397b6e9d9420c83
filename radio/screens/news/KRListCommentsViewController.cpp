/*
 * Shows an article's comments from the news kit above the footer player, with a compose button in
 * the navigation bar. The button's action name, registered with the class, leads to
 * openPostComment. That pushes the posting screen straight away for a signed-in reader. Otherwise
 * it asks for a login, and loginViewControllerDidLogin pushes the screen for the new reader once
 * the login has been dismissed. pushPostComment is the single place where the posting screen is
 * made and pushed, and it answers whether that happened.
 */
#include "radio/screens/news/KRListCommentsViewController.h"

#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCUser.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/account/KRNewsLogin.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRListCommentsViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRListCommentsViewController>& c) {
                      using C = KRListCommentsViewController;
                      // This name must match the action string given to the compose button in
                      // viewDidLoad, or the tap reaches no method.
                      ui::registerAction(c, "openPostComment:", &C::openPostComment);
                  })

core::Ref<KRListCommentsViewController> KRListCommentsViewController::initWithArticle(
    core::Ref<BCArticle> article, core::Ref<BCInstance> instance, const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRListCommentsViewController>();
    screen->dependencies_ = dependencies.checked();
    screen->article_ = std::move(article);
    screen->instance_ = std::move(instance);
    return screen;
}

void KRListCommentsViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(core::Bundle::mainBundle()->localizedString("COMMENTAIRES", "", "Localizable"));
    setupBackBarButtonItem();
    navigationItem()->setRightBarButtonItems(
        {KRBarButtonItem::barButtonItemWithImageNamed("btn_compose.png", shared_from_this(), "openPostComment:")});
    // The kit list is made fresh and not kept in a field; only the child embedding holds it.
    ui::embedChildViewController(*this, BCListCommentsViewController::initWithArticle(article_, instance_),
                                 contentContainerView().get());
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

void KRListCommentsViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    std::make_shared<ATInternetController>()->markPage("list_comments", "7");
}

bool KRListCommentsViewController::pushPostComment(const core::Ref<BCUser>& user) {
    // With no reader, no posting screen is made. The kit can also answer null for the article, and
    // both cases log the same line and return false.
    auto post = user ? BCPostCommentViewController::initWithArticle(article_, instance_, user) : nullptr;
    if (!post) {
        CORE_LOG("no comment can be posted for this article (no reader, or its site has no address)");
        return false;
    }
    auto navigation = navigationController();
    // With no navigation controller the answer is false, and no line is logged.
    if (!navigation) return false;
    navigation->pushViewController(post, true);
    return true;
}

void KRListCommentsViewController::openPostComment(core::Object*) {
    if (auto user = BCUser::currentUser()) {
        // The answer is ignored here; a failure has already been logged inside.
        pushPostComment(user);
        return;
    }
    // With no current reader, this screen is the login's delegate, so posting waits for
    // loginViewControllerDidLogin or ends at loginViewControllerDidCancel.
    kr_presentLogin(*this, instance_, std::static_pointer_cast<KRListCommentsViewController>(shared_from_this()));
}

void KRListCommentsViewController::loginViewControllerDidLogin(KRLoginViewController&, const core::Ref<BCUser>& user) {
    std::weak_ptr<KRListCommentsViewController> weak =
        std::static_pointer_cast<KRListCommentsViewController>(shared_from_this());
    // The push runs in the dismissal's completion, after the login is gone. The weak pointer drops
    // the push if this screen has been destroyed by then.
    dismissViewController(true, [weak, user] {
        if (auto self = weak.lock()) self->pushPostComment(user);
    });
}

// A cancel only dismisses the login; nothing is posted.
void KRListCommentsViewController::loginViewControllerDidCancel(KRLoginViewController&) { dismissViewController(true); }
