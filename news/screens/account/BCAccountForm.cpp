#include "news/screens/account/BCAccountForm.h"

#include <cstdint>
#include <optional>

#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Keyboard.h"

namespace {
constexpr const char* HideErrorLabelAction = "hideErrorLabel";

// The logo a form shows for `instance`: its own, or for the user's own feed
// the first news instance's.
std::optional<core::URL> accountFormLogoURL(const core::Ref<BCInstance>& instance) {
    if (!instance) return std::nullopt;
    if (auto url = instance->mediaURL()) return url;
    auto* context = instance->managedObjectContext();
    if (instance->identifier().integerValue() != BCInstance::UserInstanceIdentifier || !context) return std::nullopt;
    store::FetchRequest request("Instance");
    request.setPredicate(store::Predicate::withFormat(
        "identifier != %@", {core::Value(static_cast<std::int64_t>(BCInstance::UserInstanceIdentifier))}));
    request.setSortDescriptors(BCInstance::instanceSortDescriptors());
    core::ErrorPtr error;
    auto others = context->executeFetchRequest(request, &error);
    if (!others) return std::nullopt;  // the store is a cache: no logo then
    for (const auto& object : *others)
        if (auto other = std::dynamic_pointer_cast<BCInstance>(object))
            if (auto url = other->mediaURL()) return url;
    return std::nullopt;
}

}  // namespace

void BCShowInstanceLogo(RIRemoteController& loader, const core::Ref<BCInstance>& instance) {
    if (auto imageView = loader.imageView())
        imageView->setImage(BCImageNamed(core::Bundle::mainBundle(), "placeholder-transparent-76x76.png"));
    if (auto url = accountFormLogoURL(instance)) loader.setUrl(url);
}

void BCShowErrorLabel(core::Object& owner, ui::Label& label, const std::string* text) {
    core::RunLoop::main().cancelPreviousPerformRequests(owner, HideErrorLabelAction, core::Value());
    if (text) label.setText(*text);
    label.setHidden(false);
    std::weak_ptr<ui::Label> weak = std::static_pointer_cast<ui::Label>(label.ref());
    core::RunLoop::main().performAfterDelay(owner, HideErrorLabelAction, core::Value(), BCAccountFormErrorDuration,
                                            [weak] {
                                                if (auto shown = weak.lock()) shown->setHidden(true);
                                            });
}

void BCHideErrorLabel(core::Object& owner, ui::Label& label) {
    core::RunLoop::main().cancelPreviousPerformRequests(owner, HideErrorLabelAction, core::Value());
    label.setHidden(true);
}

void BCPinContentToRoot(ui::View& root, ui::View& content) {
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    auto rootRef = std::static_pointer_cast<ui::View>(root.shared_from_this());
    auto contentView = std::static_pointer_cast<ui::View>(content.ref());
    contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addConstraint(LayoutConstraint::make(contentView, LayoutAttribute::Height, LayoutRelation::Equal, rootRef,
                                              LayoutAttribute::Height, 1.0, 0));
    root.addConstraint(LayoutConstraint::make(contentView, LayoutAttribute::Width, LayoutRelation::Equal, rootRef,
                                              LayoutAttribute::Width, 1.0, 0));
    root.setNeedsLayout();
}

void BCFitScrollContent(ui::ScrollView& scrollView, const ui::View& contentView) {
    scrollView.setContentSize(contentView.frame().size);
}

void BCInsetForKeyboard(ui::View& root, ui::ScrollView& scrollView, const core::Notification& notification) {
    gfx::Rect frame =
        core::ValueConversion<gfx::Rect>::from(notification.userInfo.get(ui::KeyboardFrameBeginUserInfoKey));
    gfx::Rect inRoot = root.convertRectFromView(frame, nullptr);
    gfx::EdgeInsets insets{0, 0, inRoot.size.height, 0};
    scrollView.setContentInset(insets);
    scrollView.setScrollIndicatorInsets(insets);
}

void BCResetKeyboardInset(ui::ScrollView& scrollView) {
    scrollView.setContentInset({});
    scrollView.setScrollIndicatorInsets({});
}

bool BCScrollToFieldWhenEditing(ui::ScrollView& scrollView, const ui::TextField& field) {
    if (!field.isFirstResponder()) return false;
    scrollView.scrollRectToVisible(field.frame(), true);
    return true;
}

void BCRoundButton(ui::Button& button, gfx::FontPtr (*font)(double size)) {
    button.layer()->setCornerRadius(3.0);
    button.setFont(font(button.font() ? button.font()->pointSize() : 15));
}

void BCRefont(ui::Label& label, gfx::FontPtr (*font)(double size)) {
    label.setFont(font(label.font() ? label.font()->pointSize() : 15));
}

bool BCFieldHasText(const ui::TextField& field) { return !field.text().empty(); }

void BCStopObserving(std::vector<core::NotificationCenter::Token>& tokens) {
    for (auto token : tokens) core::NotificationCenter::defaultCenter().removeObserver(token);
    tokens.clear();
}
