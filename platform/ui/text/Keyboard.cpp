/*
 * Models the keyboard's state and announces its changes. Text inputs call beginEditing and
 * endEditing, bracketed by beginTransfer and endTransfer while the focus moves, and the keyboard
 * turns these calls into show and hide. Each of those posts a will-notification at once and a
 * did-notification when a run-loop animation of AnimationDuration completes. Every show, hide and
 * reset bumps generation_, so a did-notification whose animation was overtaken is dropped. Frames
 * come from the main screen's bounds and the current height, which includes the accessory view
 * that placeAccessory pins to the keyboard's top edge in the responder's window.
 */
#include "platform/ui/text/Keyboard.h"

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

namespace ui {

const char* const KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const char* const KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const KeyboardCenterBeginUserInfoKey = "UIKeyboardCenterBeginUserInfoKey";
const char* const KeyboardCenterEndUserInfoKey = "UIKeyboardCenterEndUserInfoKey";
const char* const KeyboardBoundsUserInfoKey = "UIKeyboardBoundsUserInfoKey";
const char* const KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
const char* const KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

namespace {

gfx::Rect screenBounds() { return Screen::mainScreen()->bounds(); }

// The keyboard's frame when up (`up`) or just below the screen.
gfx::Rect keyboardFrame(double height, bool up) {
    gfx::Rect screen = screenBounds();
    // When up, the frame's top is the screen height minus the keyboard's height: on a 667-point
    // screen, a 216-point keyboard spans y 451 to 667. When down, the frame starts at 667, just
    // off the screen.
    double y = up ? screen.height() - height : screen.height();
    return {0, y, screen.width(), height};
}

}  // namespace

const EnumNames& keyboardTypeNames() {
    static const EnumNames names{{"default", 0},      {"asciiCapable", 1}, {"numbersAndPunctuation", 2},
                                 {"URL", 3},          {"numberPad", 4},    {"phonePad", 5},
                                 {"namePhonePad", 6}, {"emailAddress", 7}, {"decimalPad", 8}};
    return names;
}

const EnumNames& returnKeyTypeNames() {
    static const EnumNames names{{"default", 0}, {"go", 1},    {"google", 2},        {"join", 3},
                                 {"next", 4},    {"route", 5}, {"search", 6},        {"send", 7},
                                 {"yahoo", 8},   {"done", 9},  {"emergencyCall", 10}};
    return names;
}

const EnumNames& keyboardAppearanceNames() {
    // "alert" reads as 1, the same value as "dark".
    static const EnumNames names{{"default", 0}, {"dark", 1}, {"light", 2}, {"alert", 1}};
    return names;
}

const EnumNames& autocorrectionTypeNames() {
    static const EnumNames names{{"default", 0}, {"no", 1}, {"yes", 2}};
    return names;
}

const EnumNames& autocapitalizationTypeNames() {
    static const EnumNames names{{"none", 0}, {"words", 1}, {"sentences", 2}, {"allCharacters", 3}};
    return names;
}

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

void Keyboard::reset() {
    if (auto accessory = accessory_.lock()) accessory->removeFromSuperview();
    accessory_.reset();
    holder_.reset();
    holderRaw_ = nullptr;
    visible_ = false;
    height_ = 0;
    transferring_ = 0;
    hidePending_ = false;
    // Bumping the generation drops any did-show or did-hide still waiting on an animation that was
    // started before the reset.
    ++generation_;
}

gfx::Rect Keyboard::frame() const { return keyboardFrame(height_, visible_); }

// holder_ only tells whether the responder is still alive; the pointer handed out is the raw one
// stored beside it.
Responder* Keyboard::holder() const { return holder_.expired() ? nullptr : holderRaw_; }

double Keyboard::heightWithAccessory(double accessoryHeight) const {
    bool tablet = Screen::mainScreen()->userInterfaceIdiom() == UserInterfaceIdiom::Pad;
    // For example, a phone with a 44-point accessory gives 216 + 44 = 260.
    return (tablet ? 264.0 : 216.0) + accessoryHeight;
}

void Keyboard::beginEditing(Responder& responder, const core::Ref<View>& accessoryView) {
    // A hide deferred by endEditing during a transfer is cancelled here, because this input takes
    // the keyboard over.
    hidePending_ = false;
    auto old = accessory_.lock();
    // An accessory still shown for the previous holder is removed, unless the new input brings the
    // same view.
    if (old && old != accessoryView) old->removeFromSuperview();
    holder_ = responder.weakRef();
    holderRaw_ = &responder;
    accessory_ = accessoryView;
    double height = heightWithAccessory(accessoryView ? accessoryView->frame().height() : 0);
    // If the keyboard is already up at the same height, nothing is posted; a new height (a
    // different accessory) runs show again.
    if (!visible_ || height != height_) show(height);
    placeAccessory();
}

void Keyboard::endEditing(Responder& responder) {
    // A responder that no longer holds the keyboard, because another input already began editing,
    // cannot hide it.
    if (holder() != &responder) return;
    if (transferring_ > 0) {
        // Another input may take the keyboard within this focus change.
        hidePending_ = true;
        return;
    }
    hide();
}

void Keyboard::endTransfer() {
    if (transferring_ > 0) --transferring_;
    // Transfers may nest, and a deferred hide runs only when the outermost one ends; extra
    // endTransfer calls stop at zero.
    if (transferring_ == 0 && hidePending_) {
        hidePending_ = false;
        hide();
    }
}

void Keyboard::show(double height) {
    // When the keyboard is already up, the begin frame uses the old height, so a height change
    // goes from the old frame to the new one.
    gfx::Rect begin = visible_ ? keyboardFrame(height_, true) : keyboardFrame(height, false);
    height_ = height;
    visible_ = true;
    gfx::Rect end = keyboardFrame(height, true);
    post(KeyboardWillShowNotification, begin, end);
    unsigned generation = ++generation_;
    // The slide-in ends on the run loop's clock like any animation.
    View::animate(
        AnimationDuration, [] {},
        [this, generation, begin, end](bool) {
            // Posted only if no later show, hide or reset changed the generation and the keyboard
            // is still up.
            if (generation == generation_ && visible_) post(KeyboardDidShowNotification, begin, end);
        });
}

void Keyboard::hide() {
    if (auto accessory = accessory_.lock()) accessory->removeFromSuperview();
    accessory_.reset();
    holder_.reset();
    holderRaw_ = nullptr;
    // The holder and accessory are cleared even when the keyboard is already down, but nothing is
    // posted in that case.
    if (!visible_) return;
    gfx::Rect begin = keyboardFrame(height_, true);
    gfx::Rect end = keyboardFrame(height_, false);
    visible_ = false;
    post(KeyboardWillHideNotification, begin, end);
    unsigned generation = ++generation_;
    View::animate(
        AnimationDuration, [] {},
        [this, generation, begin, end](bool) {
            if (generation == generation_ && !visible_) post(KeyboardDidHideNotification, begin, end);
        });
}

void Keyboard::placeAccessory() {
    auto accessory = accessory_.lock();
    Responder* responder = holder();
    Window* window = responder != nullptr ? responder->responderWindow() : nullptr;
    if (!accessory || window == nullptr) return;
    // On the keyboard's top edge, the window's width (the view may then
    // place itself within that strip when it lays out).
    gfx::Rect top = keyboardFrame(height_, true);
    // With a 260-point height on a 667-point screen, the accessory sits at y 407 and is 44 high,
    // so it covers 407 to 451, just above the 216 points of keys.
    gfx::Rect frame{0, top.minY(), window->bounds().width(), accessory->frame().height()};
    if (accessory->superview() != window) window->addSubview(accessory);
    // The accessory is raised on every call, so views added to the window since the last call stay
    // beneath it.
    window->bringSubviewToFront(accessory.get());
    accessory->setFrame(frame);
}

void Keyboard::post(const char* name, const gfx::Rect& begin, const gfx::Rect& end) {
    core::Dictionary info;
    info.set(KeyboardFrameBeginUserInfoKey, core::ValueConversion<gfx::Rect>::to(begin));
    info.set(KeyboardFrameEndUserInfoKey, core::ValueConversion<gfx::Rect>::to(end));
    info.set(KeyboardCenterBeginUserInfoKey, core::ValueConversion<gfx::Point>::to(begin.center()));
    info.set(KeyboardCenterEndUserInfoKey, core::ValueConversion<gfx::Point>::to(end.center()));
    // The bounds are the end frame's size with the origin at zero.
    info.set(KeyboardBoundsUserInfoKey,
             core::ValueConversion<gfx::Rect>::to(gfx::Rect{0, 0, end.width(), end.height()}));
    info.set(KeyboardAnimationDurationUserInfoKey, AnimationDuration);
    info.set(KeyboardAnimationCurveUserInfoKey, AnimationCurve);
    core::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

}  // namespace ui
