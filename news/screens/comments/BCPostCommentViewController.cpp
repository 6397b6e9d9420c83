/*
 * Builds and runs the screen where a signed-in reader writes and sends a comment on an article.
 * initWithArticle refuses an article with no host, stores the article, instance and user, and
 * subscribes to keyboard notices whose tokens the destructor removes. viewDidLoad styles the
 * outlets and makes the screen its text view's delegate, and each edit re-checks whether Send may
 * be enabled. postComment sets posting_, swaps Send for a spinner, covers the screen with a HUD
 * and calls BCClient. postDidComplete then undoes all of that: on failure it keeps the text and
 * shows the error, and on success it clears the text, posts a notice and pops the screen.
 */
#include "news/screens/comments/BCPostCommentViewController.h"

#include <algorithm>
#include <cctype>

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/model/BCThema.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Keyboard.h"

CORE_DEFINE_CLASS(BCPostCommentViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCPostCommentViewController>& c) {
                      using C = BCPostCommentViewController;
                      // Registers the action under the name "postComment:", which is the name the
                      // send button made in initWithArticle targets.
                      ui::registerAction(c, "postComment:", &C::postComment);
                  })

namespace {

constexpr const char* kPostPlaceholder = "placeholder-152x152.png";

// Walks from the article to its thema, then to the thema's instance and its host URL; a null at
// any step gives nullopt. The result decides whether the screen can be built, and it is also the
// host the post goes to.
std::optional<core::URL> postHost(const core::Ref<BCArticle>& article) {
    auto thema = article ? article->thema() : nullptr;
    auto instance = thema ? thema->instance() : nullptr;
    return instance ? instance->hostURL() : std::nullopt;
}

// Texts come from the main bundle, not from the kit's bundle.
std::string appText(const char* key) { return core::Bundle::mainBundle()->localizedString(key); }

// Takes the label's current font size, or the fallback when the label or its font is null: a title
// label with no font gives 15.
double postPointSize(const core::Ref<ui::Label>& label, double fallback) {
    return label && label->font() ? label->font()->pointSize() : fallback;
}

}  // namespace

core::Ref<BCPostCommentViewController> BCPostCommentViewController::initWithArticle(core::Ref<BCArticle> article,
                                                                                    core::Ref<BCInstance> instance,
                                                                                    core::Ref<BCUser> user) {
    // Without a host there is nowhere to post, so the caller gets null and no screen is built.
    if (!postHost(article)) return nullptr;
    auto screen = std::make_shared<BCPostCommentViewController>();
    screen->article_ = std::move(article);
    screen->instance_ = std::move(instance);
    // A null user is stored as an empty value, so viewDidLoad shows an empty name and sets no
    // picture URL.
    screen->userObjectController()->setContent(user ? core::Value(std::static_pointer_cast<core::Object>(user))
                                                    : core::Value());
    // The closures hold the screen only weakly. If the center's closures held it strongly, the
    // screen would never be destroyed, and the destructor that removes these tokens would never
    // run.
    std::weak_ptr<core::Object> weak = screen;
    auto& center = core::NotificationCenter::defaultCenter();
    screen->tokens_.push_back(
        center.addObserver(ui::KeyboardDidShowNotification, nullptr, [weak](const core::Notification& notification) {
            if (auto self = std::static_pointer_cast<BCPostCommentViewController>(weak.lock()))
                self->keyboardDidShow(notification);
        }));
    screen->tokens_.push_back(
        center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const core::Notification& notification) {
            if (auto self = std::static_pointer_cast<BCPostCommentViewController>(weak.lock()))
                self->keyboardWillBeHidden(notification);
        }));
    screen->sendButton_ =
        ui::BarButtonItem::withTitle(appText("Envoyer"), ui::BarButtonItemStyle::Plain, screen, "postComment:");
    // In the kit's face, as the screen's other texts, not the system's.
    screen->sendButton_->setTitleTextAttributes(
        {{"NSFont", core::ValueConversion<gfx::FontPtr>::to(bc_mediumFontWith(17))}}, ui::ControlStateNormal);
    // Send starts disabled; updateSendButton at the end of viewDidLoad turns it on only once there
    // is text.
    screen->sendButton_->setEnabled(false);
    return screen;
}

BCPostCommentViewController::~BCPostCommentViewController() {
    // Removes each observer that initWithArticle registered, using the tokens it kept.
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
}

const core::Ref<HSObjectController>& BCPostCommentViewController::userObjectController() {
    // Made on first use, so both initWithArticle and viewDidLoad get the same controller.
    if (!userObjectController_) userObjectController_ = std::make_shared<HSObjectController>();
    return userObjectController_;
}

void BCPostCommentViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setupBackBarButtonItem();
    navigationItem()->setRightBarButtonItems({sendButton_});
    // The remote image controller may be absent; in that case the picture is neither rounded nor
    // given the placeholder image.
    ui::ImageView* picture = remoteImageController_ ? remoteImageController_->imageView().get() : nullptr;
    if (picture) {
        // A radius of half the width makes a square view a circle: a view 60 wide gets a radius of
        // 30.
        picture->layer()->setCornerRadius(picture->bounds().size.width / 2);
        picture->setClipsToBounds(true);
    }
    placeholderLabel_->setText(appText("Entrez votre commentaire ..."));
    // The placeholder copies the title label's size, or uses 15, rather than its own size.
    placeholderLabel_->setFont(bc_mediumItalicFontWith(postPointSize(titleLabel_, 15)));
    placeholderLabel_->setTextColor(gfx::Color::colorWithWhite(2.0 / 3.0));
    view()->setBackgroundColor(bc_brivoLightGrayColor());
    contentView_->setBackgroundColor(bc_brivoLightGrayColor());
    errorLabel_->setFont(bc_boldFontWith(postPointSize(errorLabel_, 14)));
    errorLabel_->setText(appText("Une erreur est survenue lors de l'envoi du commentaire"));
    titleLabel_->setFont(bc_boldFontWith(postPointSize(titleLabel_, 15)));
    // Uses the article cell's title colour when one is defined, and otherwise the kit's gray.
    titleLabel_->setTextColor(bc_articleCellTitleColor().value_or(bc_brivoGrayColor()));
    auto user = userObjectController()->content().objectAs<BCUser>();
    titleLabel_->setText(user ? user->nameDescription() : "");
    if (picture) picture->setImage(BCImageNamed(core::Bundle::mainBundle(), kPostPlaceholder));
    remoteImageController_->setUrl(user ? user->mediaURL() : std::nullopt);
    // The screen is itself a TextViewDelegate, so this cast yields the screen, and its
    // shouldBeginEditing and didChange receive the text view's events.
    contentTextView_->setDelegate(std::dynamic_pointer_cast<ui::TextViewDelegate>(ref()));
    setupConstraints();
    updateSendButton();
}

// The reader came to write: the text view has the keyboard at once.
void BCPostCommentViewController::viewDidAppear(bool animated) {
    BCBaseViewController::viewDidAppear(animated);
    // Skipped while a post runs, and when the text view already has the keyboard.
    if (contentTextView_->isEditable() && !posting_ && !contentTextView_->isFirstResponder())
        contentTextView_->becomeFirstResponder();
}

void BCPostCommentViewController::setupConstraints() {
    auto root = view();
    contentView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The content view gets the same height and width as the root view (multiplier 1, constant 0),
    // so it fills the screen.
    root->addConstraint(ui::LayoutConstraint::make(contentView_, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal,
                                                   root, ui::LayoutAttribute::Height, 1.0, 0));
    root->addConstraint(ui::LayoutConstraint::make(contentView_, ui::LayoutAttribute::Width, ui::LayoutRelation::Equal,
                                                   root, ui::LayoutAttribute::Width, 1.0, 0));
    root->setNeedsLayout();
}

// Entry points that can run before the view loads: hasText (nothing is
// written before it) and the keyboard's notices. A post starts from the
// loaded view and its answer comes to it; everything else runs on the loaded
// view, whose outlets are all there.
bool BCPostCommentViewController::hasText() const {
    // Before the view loads there is no text view outlet, so this reports no text.
    if (!isViewLoaded()) return false;
    const std::string& text = contentTextView_->text();
    // True when any character is not white space: "  \n" gives false and " a" gives true. The cast
    // to unsigned char keeps bytes above 127, as in UTF-8, valid for isspace.
    return std::any_of(text.begin(), text.end(), [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
}

void BCPostCommentViewController::updateSendButton() {
    // A button exists only when the screen was made through initWithArticle. It is enabled with
    // text present and no post running.
    if (sendButton_) sendButton_->setEnabled(hasText() && !posting_);
}

bool BCPostCommentViewController::shouldBeginEditing(ui::TextView&) {
    // The placeholder hides as soon as editing begins; only a successful post shows it again.
    placeholderLabel_->setHidden(true);
    return true;
}

// Every edit re-checks the text, so Send follows it: it turns on at the first character that is
// not a space.
void BCPostCommentViewController::didChange(ui::TextView&) { updateSendButton(); }

void BCPostCommentViewController::postComment(core::Object*) {
    // An empty or blank comment is never sent, nor a second one while the
    // first runs.
    if (posting_ || !hasText() || !article_) return;
    // posting_ is set first, so a second tap returns at the guard above until postDidComplete
    // clears it.
    posting_ = true;
    contentTextView_->resignFirstResponder();
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    spinner->startAnimating();
    // The spinner takes Send's place on the bar; postDidComplete puts Send back.
    navigationItem()->setRightBarButtonItems({ui::BarButtonItem::withCustomView(spinner)});
    contentTextView_->setEditable(false);
    auto* navigation = navigationController();
    // The HUD covers the navigation controller's view when there is one, so the bar is dimmed too.
    ui::View* cover = navigation ? navigation->view().get() : view().get();
    hud_ = ui::ProgressHUD::showHUDAddedTo(*cover, true);
    hud_->setDimBackground(true);
    hud_->setRemoveFromSuperViewOnHide(true);
    // Held weakly, so an answer that arrives after the screen is gone does nothing.
    std::weak_ptr<core::Object> weak = weak_from_this();
    BCClient::sharedClient()->postComment(
        contentTextView_->text(), article_->identifier(), postHost(article_),
        [weak](bool success, core::ErrorPtr error) {
            if (auto self = std::static_pointer_cast<BCPostCommentViewController>(weak.lock()))
                self->postDidComplete(success, error);
        });
}

void BCPostCommentViewController::postDidComplete(bool success, const core::ErrorPtr& error) {
    // The posting state and the HUD are cleared on both outcomes, before success and failure go
    // their separate ways.
    posting_ = false;
    if (hud_) hud_->hide(true);
    hud_.reset();
    navigationItem()->setRightBarButtonItems({sendButton_});
    contentTextView_->setEditable(true);
    // The post counts as failed when success is false or an error came back, even alongside
    // success.
    if (!success || error) {
        // Logs the error's description, or a fixed text when the call gave no error.
        CORE_LOG("%@", core::Value(error ? error->description() : std::string("the comment was not posted")));
        errorLabel_->setHidden(false);
        auto* navigation = navigationController();
        showHUDWithError(error, navigation ? navigation->view().get() : view().get());
        // The text is kept, so Send is enabled again for a retry.
        updateSendButton();
        return;
    }
    contentTextView_->setText("");
    placeholderLabel_->setHidden(false);
    errorLabel_->setHidden(true);
    updateSendButton();
    // The notice's object is this screen, and its user info carries the article under "article".
    core::NotificationCenter::defaultCenter().post(BCPostCommentViewControllerDidPostCommentNotificationName, this,
                                                   core::Dictionary{{"article", core::Value(article_)}});
    // Posted: the composer closes, back to the comments, which list the new
    // one as they show again.
    auto* navigation = navigationController();
    // Pops only when this screen is on top, so a screen that is covered or already removed never
    // pops another one.
    if (navigation && navigation->topViewController() == this) navigation->popViewController(true);
}

void BCPostCommentViewController::keyboardDidShow(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    gfx::Rect keyboard =
        core::ValueConversion<gfx::Rect>::from(notification.userInfo[ui::KeyboardFrameBeginUserInfoKey]);
    keyboard = view()->convertRectFromView(keyboard, nullptr);
    // Only the bottom inset grows: a keyboard 300 high lets the content scroll 300 further, so it
    // can clear the keys.
    gfx::EdgeInsets insets{0, 0, keyboard.size.height, 0};
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);
    // The text view is scrolled into sight only when it holds the keyboard.
    if (contentTextView_->isFirstResponder()) scrollView_->scrollRectToVisible(contentTextView_->frame(), true);
}

void BCPostCommentViewController::keyboardWillBeHidden(const core::Notification&) {
    if (!isViewLoaded()) return;
    // Both insets go back to zero, undoing keyboardDidShow.
    scrollView_->setContentInset({});
    scrollView_->setScrollIndicatorInsets({});
}
