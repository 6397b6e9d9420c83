#pragma once
// BCBrivoListCommentsViewController: the kit's own page of an article's
// comments: the comment list embedded, the compose button, the posting
// screen for the signed-in reader (the kit's login first, then the posting
// screen). No footer (0 high). An article whose instance has no host URL
// has nowhere to post: the compose button then says so in a HUD and
// nothing is pushed.

#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/comments/BCListCommentsViewController.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCBrivoListCommentsViewController : public BCBaseViewController, public BCBrivoLoginViewControllerDelegate {
    UI_OBJECT(BCBrivoListCommentsViewController)
public:
    static core::Ref<BCBrivoListCommentsViewController> initWithArticle(core::Ref<BCArticle> article,
                                                                        core::Ref<BCInstance> instance);
    BCBrivoListCommentsViewController() = default;

    const core::Ref<BCArticle>& article() const { return article_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCListCommentsViewController>& listCommentsViewController() const { return list_; }

    void viewDidLoad() override;
    void openPostComment(core::Object* sender);

    bool answersDidLogin() const override { return true; }
    void didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>& user) override;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCBrivoLoginViewController&) override;

    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)

private:
    void pushPostComment(const core::Ref<BCUser>& user);

    core::Ref<BCArticle> article_;
    core::Ref<BCInstance> instance_;
    core::Ref<BCListCommentsViewController> list_;
};
