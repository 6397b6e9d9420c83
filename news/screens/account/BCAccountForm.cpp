/*
 * Carries the behaviour the account forms share. setUp keeps the instance and registers the two
 * keyboard observers, whose tokens the destructor removes. viewDidLoad holds the content view to
 * the root's size and fills the band and logo, and the appearance hooks hand the keyboard to a
 * field. Subclasses supply fields() and firstField(), which the appearance hooks, the keyboard
 * handlers and putKeyboardAway/giveKeyboardBack walk. The error label's hide is one named delayed
 * action on the main run loop, so each show replaces a pending hide and each keystroke cancels it.
 */
#include "news/screens/account/BCAccountForm.h"

#include <cstdint>
#include <optional>

#include "libs/formsui/HSFindFirstResponder.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/services/resources/BCColors.h"
#include "platform/core/files/Bundle.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Keyboard.h"

// Exposes allLabels as a property, so the interface file's label collection reaches the form
// through setAllLabels.
CORE_DEFINE_CLASS(BCAccountForm, BCBaseViewController, [](core::ClassBuilder<BCAccountForm>& c) {
    c.property("allLabels", &BCAccountForm::allLabels, &BCAccountForm::setAllLabels);
})

namespace {
// The delayed hide and both cancellations pass this name with the same empty value, so that a
// cancel targets the pending hide.
constexpr const char* HideErrorLabelAction = "hideErrorLabel";

// The logo a form shows for `instance`: its own, or for the user's own feed,
// which has none of its own, the logo of the first news instance that has
// one (in the menu's order), so that every way into the login shows a logo.
std::optional<core::URL> accountFormLogoURL(const core::Ref<BCInstance>& instance) {
    if (!instance) return std::nullopt;
    if (auto url = instance->mediaURL()) return url;
    auto* context = instance->managedObjectContext();
    // Only the user instance falls back to other instances, and without a context there is nothing
    // to fetch.
    if (instance->identifier().integerValue() != BCInstance::UserInstanceIdentifier || !context) return std::nullopt;
    store::FetchRequest request("Instance");
    // Leaves the user instance itself out, so the search only looks at the other instances.
    request.setPredicate(store::Predicate::withFormat(
        "identifier != %@", {core::Value(static_cast<std::int64_t>(BCInstance::UserInstanceIdentifier))}));
    // The sort decides which logo wins when several instances have one.
    request.setSortDescriptors(BCInstance::instanceSortDescriptors());
    core::ErrorPtr error;
    auto others = context->executeFetchRequest(request, &error);
    if (!others) return std::nullopt;  // the store is a cache: no logo then
    // Objects that are not BCInstance are skipped, and the loop stops at the first instance with a
    // mediaURL.
    for (const auto& object : *others)
        if (auto other = std::dynamic_pointer_cast<BCInstance>(object))
            if (auto url = other->mediaURL()) return url;
    // No other instance has a logo, or none exists: the caller then keeps its placeholder.
    return std::nullopt;
}
}  // namespace

void BCAccountForm::setUp(BCAccountForm& form, core::Ref<BCInstance> instance) {
    form.instance_ = std::move(instance);
    // A null sender means notifications from any sender; each token goes into tokens_ for the
    // destructor.
    form.observe(ui::KeyboardDidShowNotification, nullptr, &BCAccountForm::keyboardDidShow);
    form.observe(ui::KeyboardWillHideNotification, nullptr, &BCAccountForm::keyboardWillBeHidden);
}

BCAccountForm::~BCAccountForm() {
    // Drops every delayed action aimed at this form, including a pending hide of the error label.
    core::RunLoop::main().cancelPreviousPerformRequests(*this);
    // Removes each observer registered through observe; their blocks already hold the form only
    // weakly.
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
}

gfx::Color BCAccountForm::instanceColor() const {
    if (instance_)
        if (auto color = instance_->systemAmbientColor()) return *color;
    // Black is the last resort when bc_brivoAppColor yields nothing.
    return bc_brivoAppColor().value_or(gfx::Color::black());
}

void BCAccountForm::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    const auto& root = view();
    // Autoresizing is turned off so that the two constraints below alone size the content view;
    // viewDidLayoutSubviews then copies that size into the scroll view.
    contentView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addConstraint(LayoutConstraint::make(contentView_, LayoutAttribute::Height, LayoutRelation::Equal, root,
                                               LayoutAttribute::Height, 1.0, 0));
    root->addConstraint(LayoutConstraint::make(contentView_, LayoutAttribute::Width, LayoutRelation::Equal, root,
                                               LayoutAttribute::Width, 1.0, 0));
    root->setNeedsLayout();
    // An optional outlet: forms without the band skip this step.
    if (headerImageView_) headerImageView_->setBackgroundColor(instanceColor());
    if (remoteImageController_) {
        if (auto imageView = remoteImageController_->imageView())
            imageView->setImage(BCImageNamed(core::Bundle::mainBundle(), "placeholder-transparent-76x76.png"));
        if (auto url = accountFormLogoURL(instance_)) remoteImageController_->setUrl(url);
    }
}

void BCAccountForm::viewWillAppear(bool animated) {
    BCBaseViewController::viewWillAppear(animated);
    firstField()->becomeFirstResponder();
}

void BCAccountForm::viewDidAppear(bool animated) {
    BCBaseViewController::viewDidAppear(animated);
    // Returns early when some field already has the keyboard, whether from viewWillAppear or from
    // the user, so that focus is not moved.
    for (const auto& field : fields())
        if (field->isFirstResponder()) return;
    firstField()->becomeFirstResponder();
}

void BCAccountForm::viewDidLayoutSubviews() {
    BCBaseViewController::viewDidLayoutSubviews();
    // The content size equals the content view's frame, which the constraints hold to the root's
    // size; scrolling past it comes only from the bottom inset set in keyboardDidShow.
    scrollView_->setContentSize(contentView_->frame().size);
}

bool BCAccountForm::shouldChangeCharactersInRange(ui::TextField&, ui::TextRange, const std::string&) {
    // Any edit, a deletion included, hides the error label, and returning true always accepts the
    // change.
    hideErrorLabel();
    return true;
}

void BCAccountForm::putKeyboardAway() {
    // Cleared first, so that a responder outside the form's fields leaves nothing remembered.
    keyboardField_.reset();
    if (!isViewLoaded()) return;
    auto responder = HSFindFirstResponder(*view());
    if (!responder) return;
    for (const auto& field : fields())
        if (field == responder) keyboardField_ = field;
    // The responder resigns even when it is not one of the form's fields.
    responder->resignFirstResponder();
}

void BCAccountForm::giveKeyboardBack() {
    if (!isViewLoaded()) return;
    // Taking and clearing the weak field makes each remembered field usable once; a field released
    // in the meantime falls back to firstField.
    auto field = keyboardField_.lock();
    keyboardField_.reset();
    if (!field) field = firstField();
    if (field) field->becomeFirstResponder();
}

void BCAccountForm::showErrorLabel(const std::string* text) {
    // Dropping the pending hide restarts the countdown: shown at t=0 and again at t=2, the label
    // hides at t=5, not at t=3.
    core::RunLoop::main().cancelPreviousPerformRequests(*this, HideErrorLabelAction, core::Value());
    // A null text keeps the label's previous text.
    if (text) errorLabel_->setText(*text);
    errorLabel_->setHidden(false);
    // The delayed block captures the label weakly, so it does not keep the label alive.
    std::weak_ptr<ui::Label> weak = errorLabel_;
    core::RunLoop::main().performAfterDelay(*this, HideErrorLabelAction, core::Value(), ErrorDuration, [weak] {
        if (auto shown = weak.lock()) shown->setHidden(true);
    });
}

void BCAccountForm::hideErrorLabel() {
    core::RunLoop::main().cancelPreviousPerformRequests(*this, HideErrorLabelAction, core::Value());
    errorLabel_->setHidden(true);
}

void BCAccountForm::roundButton(ui::Button& button, gfx::FontPtr (*font)(double size)) {
    button.layer()->setCornerRadius(3.0);
    // Keeps the button's own point size, or 15 when it has no font: a 17-point title becomes
    // font(17).
    button.setFont(font(button.font() ? button.font()->pointSize() : 15));
}

void BCAccountForm::refont(ui::Label& label, gfx::FontPtr (*font)(double size)) {
    // Same size rule as roundButton, without the corner radius.
    label.setFont(font(label.font() ? label.font()->pointSize() : 15));
}

bool BCAccountForm::hasText(const ui::TextField& field) { return !field.text().empty(); }

// The keyboard's height (its begin frame in the root's coordinates; zero
// when absent) is the bottom inset of the scroll view's content and
// indicators; the field being edited scrolls into view.
void BCAccountForm::keyboardDidShow(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    gfx::Rect frame =
        core::ValueConversion<gfx::Rect>::from(notification.userInfo.get(ui::KeyboardFrameBeginUserInfoKey));
    gfx::Rect inRoot = view()->convertRectFromView(frame, nullptr);
    // Only the height is used: a 260-point keyboard gives insets {0, 0, 260, 0}, which leaves room
    // to scroll the lower fields above it.
    gfx::EdgeInsets insets{0, 0, inRoot.size.height, 0};
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);
    // The first field holding the keyboard scrolls into view with animation; when none has it,
    // only the insets change.
    for (const auto& field : fields())
        if (field->isFirstResponder()) {
            scrollView_->scrollRectToVisible(field->frame(), true);
            break;
        }
}

void BCAccountForm::keyboardWillBeHidden(const core::Notification&) {
    if (!isViewLoaded()) return;
    // Zero insets undo what keyboardDidShow set.
    scrollView_->setContentInset({});
    scrollView_->setScrollIndicatorInsets({});
}
