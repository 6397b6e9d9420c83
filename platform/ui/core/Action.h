#pragma once
// Actions by name: the target-action messages that controls, gesture
// recognisers, interface files and the responder chain send.
//
// An action is registered with its class, inside CORE_DEFINE_CLASS, as a
// class function named "action:" followed by the action's name, so that it
// is inherited by subclasses and found through the class list like every
// other class-side entry:
//
//   CORE_DEFINE_CLASS(PlayerScreen, ui::ViewController, [](auto& c) {
//       ui::registerAction(c, "playPause:", &PlayerScreen::playPause);
//   })
//
// The member takes the sender (`void playPause(core::Object* sender)`) or
// nothing (`void refresh()`).
//
// Controls made in code need no registered action: they take a typed
// handler (Control::addHandler).

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace ui {

// The class-function name under which `action` is registered.
std::string actionFunctionName(std::string_view action);

namespace detail {
// Calls an action's member on `target` (when it is of the member's class).
using ActionInvoker = std::function<void(core::Object& target, core::Object* sender)>;
// The class function under which an action is registered. The target and
// the sender never travel in the function's Value argument: only
// sendActionToTarget hands them over, for the length of its call, so the
// class function called any other way does nothing.
core::Class::ClassFunction actionClassFunction(ActionInvoker invoke);
}  // namespace detail

template <class T>
void registerAction(core::ClassBuilder<T>& c, std::string action, void (T::*method)(core::Object* sender)) {
    c.classFunction(actionFunctionName(action),
                    detail::actionClassFunction([method](core::Object& target, core::Object* sender) {
                        if (auto* t = dynamic_cast<T*>(&target)) (t->*method)(sender);
                    }));
}

template <class T>
void registerAction(core::ClassBuilder<T>& c, std::string action, void (T::*method)()) {
    c.classFunction(actionFunctionName(action),
                    detail::actionClassFunction([method](core::Object& target, core::Object*) {
                        if (auto* t = dynamic_cast<T*>(&target)) (t->*method)();
                    }));
}

// Whether `cls` (or a base class) answers `action`.
bool classAnswersAction(const core::Class& cls, std::string_view action);
// Sends `action` to `target`; false when its class does not answer it.
bool sendActionToTarget(std::string_view action, core::Object& target, core::Object* sender);

}  // namespace ui
