#include "platform/ui/Action.h"

#include <cstdint>

namespace ui {

std::string actionFunctionName(std::string_view action) { return "action:" + std::string(action); }

// The call travels through the class function's Value argument as two
// addresses: the target and the sender are alive for the whole call, and an
// address needs no ownership (a sender may be an object on the stack).
core::Value packActionCall(const ActionCall& call) {
    return core::Value(core::Array{static_cast<long long>(reinterpret_cast<std::uintptr_t>(call.target)),
                                   static_cast<long long>(reinterpret_cast<std::uintptr_t>(call.sender))});
}

ActionCall unpackActionCall(const core::Value& argument) {
    ActionCall call;
    call.target = reinterpret_cast<core::Object*>(static_cast<std::uintptr_t>(argument[std::size_t{0}].integerValue()));
    call.sender = reinterpret_cast<core::Object*>(static_cast<std::uintptr_t>(argument[std::size_t{1}].integerValue()));
    return call;
}

bool classAnswersAction(const core::Class& cls, std::string_view action) {
    return cls.answersClassFunction(actionFunctionName(action));
}

bool sendActionToTarget(std::string_view action, core::Object& target, core::Object* sender) {
    const core::Class& cls = target.objectClass();
    std::string name = actionFunctionName(action);
    if (!cls.answersClassFunction(name)) return false;
    cls.callClassFunction(name, packActionCall(ActionCall{&target, sender}));
    return true;
}

}  // namespace ui
