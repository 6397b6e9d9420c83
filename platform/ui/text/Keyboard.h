#pragma once
// ui::Keyboard: the on-screen keyboard as a model. There is no keyboard to
// draw (the window host's keys come from the desktop keyboard); what the
// screens rely on is its coming and going, told through notifications on the
// default centre with the keyboard's frames in screen coordinates:
//
//   "UIKeyboardWillShowNotification"  when a text input begins editing and
//                                     the keyboard is down;
//   "UIKeyboardDidShowNotification"   once the slide-in animation ended
//                                     (AnimationDuration on the run loop's
//                                     clock: the headless host's
//                                     finishAnimations ends it at once);
//   "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification" when
//                                     editing ends and no other text input
//                                     takes the keyboard over.
//
// Each carries the user-info keys below: the begin and end frames (texts as
// core::Value carries rectangles, "{{0, 667}, {375, 216}}", read back with
// core::ValueConversion<gfx::Rect>), their centres, the bounds, the duration
// and the animation curve. The keyboard is 216 points high on a phone and
// 264 on a tablet, the full screen's width, plus the height of the editing
// input's accessory view, which the keyboard places at its top edge in the
// window while it is up. Moving the focus from one text input to another
// keeps the keyboard up and posts nothing (unless the accessory view changes
// its height: then will-show and did-show come again with the new frames).
//
// The object of each notification is null. Main thread only.

#include <string>

#include "platform/core/objects/Object.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/core/EnumNames.h"

namespace ui {

class Responder;
class View;

extern const char* const KeyboardWillShowNotification;
extern const char* const KeyboardDidShowNotification;
extern const char* const KeyboardWillHideNotification;
extern const char* const KeyboardDidHideNotification;
extern const char* const KeyboardFrameBeginUserInfoKey;
extern const char* const KeyboardFrameEndUserInfoKey;
extern const char* const KeyboardCenterBeginUserInfoKey;
extern const char* const KeyboardCenterEndUserInfoKey;
extern const char* const KeyboardBoundsUserInfoKey;
extern const char* const KeyboardAnimationDurationUserInfoKey;
extern const char* const KeyboardAnimationCurveUserInfoKey;

// The kinds of keyboards and keys a text input asks for (recorded; the
// desktop keyboard is what it is).
enum class KeyboardType : int {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
};
enum class ReturnKeyType : int {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10,
};
enum class KeyboardAppearance : int { Default = 0, Dark = 1, Light = 2 };
enum class TextAutocorrectionType : int { Default = 0, No = 1, Yes = 2 };
enum class TextAutocapitalizationType : int { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };

// Their names in interface files ("numberPad", "send", "dark", "no", "none").
const EnumNames& keyboardTypeNames();
const EnumNames& returnKeyTypeNames();
const EnumNames& keyboardAppearanceNames();
const EnumNames& autocorrectionTypeNames();
const EnumNames& autocapitalizationTypeNames();

class Keyboard {
public:
    // The one keyboard of the process (hosts reset it when they start).
    static Keyboard& shared();

    static constexpr double AnimationDuration = 0.25;
    // The animation curve the notifications carry (the keyboard's own).
    static constexpr int AnimationCurve = 7;

    // Down, no holder, nothing pending; posts nothing.
    void reset();

    bool isVisible() const { return visible_; }
    // The keyboard's frame in screen coordinates while it is up (its
    // accessory view included); the frame below the screen when down.
    gfx::Rect frame() const;
    // The responder editing with the keyboard, or null.
    Responder* holder() const;

    // ---- for text inputs -----------------------------------------------------
    // `responder` began editing: the keyboard comes up (or stays up) for it,
    // with `accessoryView` (may be null) on its top edge.
    void beginEditing(Responder& responder, const core::Ref<View>& accessoryView);
    // `responder` ended editing: the keyboard goes down unless another input
    // takes it over within the same focus change (see beginTransfer).
    void endEditing(Responder& responder);
    // Brackets a focus change between inputs, so that the keyboard stays up
    // from the first input's end to the next one's beginning.
    void beginTransfer() { ++transferring_; }
    void endTransfer();

private:
    Keyboard() = default;
    double heightWithAccessory(double accessoryHeight) const;
    void show(double height);
    void hide();
    void placeAccessory();
    void post(const char* name, const gfx::Rect& begin, const gfx::Rect& end);

    core::WeakRef<core::Object> holder_;
    Responder* holderRaw_ = nullptr;
    core::WeakRef<View> accessory_;
    bool visible_ = false;
    double height_ = 0;
    int transferring_ = 0;
    bool hidePending_ = false;
    unsigned generation_ = 0;
};

}  // namespace ui
