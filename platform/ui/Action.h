#pragma once
// Actions by name: the target-action messages that controls, gesture
// recognisers, interface files and the responder chain send.
//
// An action is registered with its class, inside CORE_DEFINE_CLASS, as a
// class function named "action:" followed by the action's name, so that it
// is inherited by subclasses and found through the class list like every
// other class-side entry:
//
//   CORE_DEFINE_CLASS(KRPlayerViewController, ui::ViewController, [](auto& c) {
//       ui::registerAction(c, "playPause:", &KRPlayerViewController::playPause);
//   })
//
// The member takes the sender (`void playPause(core::Object* sender)`) or
// nothing (`void refresh()`).

#include <string>
#include <string_view>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace ui {

// The class-function name under which `action` is registered.
std::string actionFunctionName(std::string_view action);

// The argument handed to an action's class function.
struct ActionCall {
    core::Object* target = nullptr;
    core::Object* sender = nullptr;
};
// Packs and unpacks an ActionCall through the class function's Value argument.
core::Value packActionCall(const ActionCall& call);
ActionCall unpackActionCall(const core::Value& argument);

template <class T>
void registerAction(core::ClassBuilder<T>& c, std::string action, void (T::*method)(core::Object* sender)) {
    c.classFunction(actionFunctionName(action), [method](const core::Value& argument) {
        ActionCall call = unpackActionCall(argument);
        if (auto* target = dynamic_cast<T*>(call.target)) (target->*method)(call.sender);
        return core::Value();
    });
}

template <class T>
void registerAction(core::ClassBuilder<T>& c, std::string action, void (T::*method)()) {
    c.classFunction(actionFunctionName(action), [method](const core::Value& argument) {
        ActionCall call = unpackActionCall(argument);
        if (auto* target = dynamic_cast<T*>(call.target)) (target->*method)();
        return core::Value();
    });
}

// Whether `cls` (or a base class) answers `action`.
bool classAnswersAction(const core::Class& cls, std::string_view action);
// Sends `action` to `target`; false when its class does not answer it.
bool sendActionToTarget(std::string_view action, core::Object& target, core::Object* sender);

}  // namespace ui
