#pragma once
// KRListCommentsViewController: the comments of a news article in the radio
// application: the news kit's comment list above the footer player,
// titled "COMMENTAIRES", a compose button, the page tag "list_comments"
// (level 2 "7") at every appearance. The compose button opens the posting
// screen for the signed-in reader, or the login first, then the posting
// screen as the new reader. No posting screen is pushed when none can be
// made (an article whose site has no address to post to): one log line.
// Its footer plays through the player controller it is handed.

#include "news/screens/comments/BCListCommentsViewController.h"
#include "radio/screens/account/KRLoginViewControllerDelegate.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCArticle;
class BCInstance;
class KRRadioPlayerViewController;

class KRListCommentsViewController : public KRBaseViewController, public KRLoginViewControllerDelegate {
    UI_OBJECT(KRListCommentsViewController)
public:
    static core::Ref<KRListCommentsViewController> initWithArticle(core::Ref<BCArticle> article,
                                                                   core::Ref<BCInstance> instance,
                                                                   const KRScreenDependencies& dependencies);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void openPostComment(core::Object* sender);
    // Pushes the posting screen for `user`; answers whether one was pushed.
    bool pushPostComment(const core::Ref<BCUser>& user);

    void loginViewControllerDidLogin(KRLoginViewController& login, const core::Ref<BCUser>& user) override;
    void loginViewControllerDidCancel(KRLoginViewController& login) override;

    const core::Ref<BCArticle>& article() const { return article_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const { return player_; }
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)

private:
    core::Ref<BCArticle> article_;
    core::Ref<BCInstance> instance_;
    core::Ref<KRRadioPlayerViewController> player_;
    KRScreenDependencies dependencies_;
};
