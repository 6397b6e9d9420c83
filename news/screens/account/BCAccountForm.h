#pragma once
// What the kit's account forms (login, reset password, change password)
// share: the error label that hides itself, the scroll view that makes room
// for the keyboard, and the content view held to the screen's size. Each
// form calls these from its own members, on the outlets of its loaded view
// (a handler that may run before the view loads checks isViewLoaded() once);
// the forms stay separate classes.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/objects/Notification.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Object.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"

class BCInstance;
class RIRemoteController;

// How long an account form's error label stays visible.
inline constexpr double BCAccountFormErrorDuration = 3.0;

// Shows `label` (with `text` when given) and hides it after 3 s; a pending
// hide of `owner` is cancelled first, so the label stays 3 s after the last
// call.
void BCShowErrorLabel(core::Object& owner, ui::Label& label, const std::string* text = nullptr);
// Cancels a pending hide and hides the label.
void BCHideErrorLabel(core::Object& owner, ui::Label& label);

// The content view stops translating its mask and gets the root view's
// width and height (two constraints on the root view).
void BCPinContentToRoot(ui::View& root, ui::View& contentView);
// The scroll view's scrollable size follows its content view.
void BCFitScrollContent(ui::ScrollView& scrollView, const ui::View& contentView);

// The keyboard's height from a keyboard notification (its begin frame in
// `root`'s coordinates; zero when absent) as the bottom inset of the scroll
// view's content and indicators.
void BCInsetForKeyboard(ui::View& root, ui::ScrollView& scrollView, const core::Notification& notification);
void BCResetKeyboardInset(ui::ScrollView& scrollView);
// Scrolls `field`'s frame into view when it is the first responder; answers
// whether it was.
bool BCScrollToFieldWhenEditing(ui::ScrollView& scrollView, const ui::TextField& field);

// The button's corner radius 3 and its title in `font` at its own size.
void BCRoundButton(ui::Button& button, gfx::FontPtr (*font)(double size));
// The label in `font` at its own size.
void BCRefont(ui::Label& label, gfx::FontPtr (*font)(double size));
// Whether the field holds at least one character.
bool BCFieldHasText(const ui::TextField& field);

// Observes `name` (from `sender`, any when null) with `handler` of the
// screen held weakly, keeping the token in `tokens`.
template <class T>
void BCObserve(std::vector<core::NotificationCenter::Token>& tokens, const char* name, const core::Object* sender,
               std::weak_ptr<T> screen, void (T::*handler)(const core::Notification&)) {
    tokens.push_back(core::NotificationCenter::defaultCenter().addObserver(
        name, sender, [screen, handler](const core::Notification& note) {
            if (auto self = screen.lock()) ((*self).*handler)(note);
        }));
}
// Removes the observations of `tokens`.
void BCStopObserving(std::vector<core::NotificationCenter::Token>& tokens);

// The header's logo of a form opened for `instance`: the transparent
// placeholder in the loader's image view, then the instance's logo. The
// user's own feed has no logo of its own: its forms show the logo of the
// first news instance that has one (in the menu's order), so that every way
// into the login shows a logo.
void BCShowInstanceLogo(RIRemoteController& loader, const core::Ref<BCInstance>& instance);
