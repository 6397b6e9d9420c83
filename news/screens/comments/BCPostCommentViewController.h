#pragma once
// BCPostCommentViewController: the signed-in reader writes a comment on a
// news article. It shows the reader's name and circular picture, a text view
// with a placeholder, an error label and, in the navigation bar, the send
// button ("Envoyer"). The text view takes the keyboard as the screen
// appears. A send posts the text through BCClient; a success clears the
// text and closes the screen (it leaves its navigation stack, back to the
// comments, which list the new one), a failure keeps the text, shows the
// error label and the error in a HUD. The content keeps clear of the
// keyboard (the scroll view's bottom inset follows it).
//
//   auto post = BCPostCommentViewController::initWithArticle(article, instance, BCUser::currentUser());
//   if (post) navigationController()->pushViewController(post, true);
//
// The send button is enabled only while the text holds something other than
// white space, so an empty comment is never posted; while a post runs it is
// off the bar (a spinner takes its place) and the text cannot be edited.
// Main thread only.

#include <vector>

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

// Posted on the default center by a posting screen once its comment is
// posted; object the posting screen, user info "article" (the article).
inline constexpr const char* BCPostCommentViewControllerDidPostCommentNotificationName =
    "diz.tenvora.brivo.BCPostCommentViewControllerDidPostCommentNotificationName";

class BCPostCommentViewController : public BCBaseViewController, public ui::TextViewDelegate {
    UI_OBJECT(BCPostCommentViewController)
public:
    // initWithArticle:instance:andUser:. Null when the article's thema's
    // instance has no host URL (there is nowhere to post).
    static core::Ref<BCPostCommentViewController> initWithArticle(core::Ref<BCArticle> article,
                                                                  core::Ref<BCInstance> instance,
                                                                  core::Ref<BCUser> user);
    BCPostCommentViewController() = default;
    ~BCPostCommentViewController() override;

    const core::Ref<BCArticle>& article() const { return article_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<ui::BarButtonItem>& sendButton() const { return sendButton_; }
    // Its content is the reader shown. Made on first use.
    const core::Ref<HSObjectController>& userObjectController();
    // Whether a post is under way.
    bool isPosting() const { return posting_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Sends the text (nothing when it is only white space or a post runs).
    void postComment(core::Object* sender);
    void keyboardDidShow(const core::Notification& notification);
    void keyboardWillBeHidden(const core::Notification& notification);
    // The content view as large as the root view.
    void setupConstraints();

    // ui::TextViewDelegate
    bool shouldBeginEditing(ui::TextView& textView) override;
    void didChange(ui::TextView& textView) override;

    // ---- outlets -------------------------------------------------------------
    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(ui::Label, titleLabel)
    UI_OUTLET(ui::TextView, contentTextView)
    UI_OUTLET(ui::Label, placeholderLabel)
    UI_OUTLET(ui::View, contentView)
    UI_OUTLET(ui::ScrollView, scrollView)
    UI_OUTLET(ui::Label, errorLabel)

private:
    void postDidComplete(bool success, const core::ErrorPtr& error);
    void updateSendButton();
    bool hasText() const;

    core::Ref<BCArticle> article_;
    core::Ref<BCInstance> instance_;
    core::Ref<HSObjectController> userObjectController_;
    core::Ref<ui::BarButtonItem> sendButton_;
    core::Ref<ui::ProgressHUD> hud_;
    bool posting_ = false;
    std::vector<core::NotificationCenter::Token> tokens_;
};
