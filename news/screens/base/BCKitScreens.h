#pragma once
// BCKitScreens: the kit's pages that a page opens in another family (an
// article's page, the reader's profile), as makers handed to the page by
// whoever makes it, so that a family never includes the family it opens.
// The shell joins the kit's own pages (`BCShellScreens`, shell/); a maker
// left empty opens nothing.
//
//   auto page = BCBrivoListArticlesViewController::initWithInstance(instance, BCShellScreens());

#include <functional>

#include "platform/core/objects/Object.h"

class BCArticle;
class BCInstance;
class BCUser;
namespace ui {
class ViewController;
}

struct BCKitScreens {
    // The page of one article.
    using ArticleMaker = std::function<core::Ref<ui::ViewController>(const core::Ref<BCArticle>& article)>;
    // The signed-in reader's profile, over the instance shown.
    using ProfileMaker = std::function<core::Ref<ui::ViewController>(const core::Ref<BCUser>& user,
                                                                     const core::Ref<BCInstance>& instance)>;

    ArticleMaker article;
    ProfileMaker profile;
};
