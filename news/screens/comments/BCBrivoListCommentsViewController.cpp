/*
 * A wrapper screen that embeds a BCListCommentsViewController for its article and instance, and
 * sends the compose button either to the posting screen or to the kit's login first.
 * openPostComment checks for a signed-in user; without one it presents the login with itself as
 * delegate, and didLogin dismisses that login before pushing the posting screen for the returned
 * user. didCancel only dismisses. The embedded list is made in viewDidLoad, so
 * listCommentsViewController() is null until the view loads.
 */
#include "news/screens/comments/BCBrivoListCommentsViewController.h"

#include "news/screens/base/BCBarButtonItems.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/services/model/BCUser.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"

CORE_DEFINE_CLASS(BCBrivoListCommentsViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCBrivoListCommentsViewController>& c) {
                      using C = BCBrivoListCommentsViewController;
                      // Registering the action under "openPostComment:" lets the compose bar
                      // button item built in viewDidLoad reach openPostComment by that name.
                      ui::registerAction(c, "openPostComment:", &C::openPostComment);
                  })

core::Ref<BCBrivoListCommentsViewController> BCBrivoListCommentsViewController::initWithArticle(
    core::Ref<BCArticle> article, core::Ref<BCInstance> instance) {
    auto wrapper = std::make_shared<BCBrivoListCommentsViewController>();
    wrapper->article_ = std::move(article);
    wrapper->instance_ = std::move(instance);
    return wrapper;
}

void BCBrivoListCommentsViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setTitle(BCKitLocalizedString("Commentaires"));
    setupBackBarButtonItem();
    navigationItem()->setRightBarButtonItem(barButtonItemWithImageNamed("btn_compose.png", ref(), "openPostComment:"));
    list_ = BCListCommentsViewController::initWithArticle(article_, instance_);
    ui::embedChildViewController(*this, list_, contentContainerView_.get());
    // The footer container stays in the layout but takes no height.
    footerHeightLayoutConstraint_->setConstant(0);
}

void BCBrivoListCommentsViewController::pushPostComment(const core::Ref<BCUser>& user) {
    // Never a null screen: an article whose instance has no host has nowhere to post.
    auto post = BCPostCommentViewController::initWithArticle(article_, instance_, user);
    if (!post) {
        CORE_LOG("no posting screen: the article's instance has no host");
        auto* navigation = navigationController();
        // The HUD goes over the navigation controller's view when there is one, so it covers the
        // whole stack, else over this screen's view.
        showHUDWithText(BCKitLocalizedString("Impossible de commenter cet article"),
                        navigation ? navigation->view().get() : view().get());
        return;
    }
    if (auto* navigation = navigationController()) navigation->pushViewController(post, true);
}

void BCBrivoListCommentsViewController::openPostComment(core::Object*) {
    if (auto user = BCUser::currentUser()) return pushPostComment(user);
    auto login = BCBrivoLoginViewController::initFromInstance(instance_);
    // This class is itself a BCBrivoLoginViewControllerDelegate, so the cast of its own reference
    // yields this screen.
    login->setDelegate(std::dynamic_pointer_cast<BCBrivoLoginViewControllerDelegate>(ref()));
    presentViewController(login, true);
}

void BCBrivoListCommentsViewController::didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>& user) {
    // A weak reference keeps the dismissal's completion from holding the screen alive; if the
    // screen is gone by then, nothing is pushed.
    core::WeakRef<BCBrivoListCommentsViewController> weak =
        std::static_pointer_cast<BCBrivoListCommentsViewController>(ref());
    // The push waits for the dismissal's completion, so the posting screen is pushed only once the
    // login is off screen.
    BCDismissPresented(*this, true, [weak, user] {
        if (auto self = weak.lock()) self->pushPostComment(user);
    });
}

void BCBrivoListCommentsViewController::didCancel(BCBrivoLoginViewController&) { BCDismissPresented(*this, true); }
