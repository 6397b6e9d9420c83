#include "platform/ui/core/Action.h"

namespace ui {

namespace {

// The call that sendActionToTarget is making on this thread: the target and
// the sender are alive for its whole length (a sender may be an object on the
// stack), so plain pointers serve, and they never leave this file.
struct ActionCall {
    core::Object* target = nullptr;
    core::Object* sender = nullptr;
};
thread_local const ActionCall* currentCall = nullptr;

// Sets the current call for the life of the object, then puts back the one
// of the send around it (an action that sends another).
class CurrentCall {
public:
    explicit CurrentCall(const ActionCall* call) : previous_(currentCall) { currentCall = call; }
    ~CurrentCall() { currentCall = previous_; }
    CurrentCall(const CurrentCall&) = delete;
    CurrentCall& operator=(const CurrentCall&) = delete;

private:
    const ActionCall* previous_;
};

}  // namespace

std::string actionFunctionName(std::string_view action) { return "action:" + std::string(action); }

core::Class::ClassFunction detail::actionClassFunction(ActionInvoker invoke) {
    return [invoke = std::move(invoke)](const core::Value&) {
        const ActionCall* call = currentCall;
        if (call == nullptr || call->target == nullptr) return core::Value();
        // Taken once: class functions the action itself calls see no call.
        ActionCall taken = *call;
        CurrentCall none(nullptr);
        invoke(*taken.target, taken.sender);
        return core::Value();
    };
}

bool classAnswersAction(const core::Class& cls, std::string_view action) {
    return cls.answersClassFunction(actionFunctionName(action));
}

bool sendActionToTarget(std::string_view action, core::Object& target, core::Object* sender) {
    const core::Class& cls = target.objectClass();
    std::string name = actionFunctionName(action);
    if (!cls.answersClassFunction(name)) return false;
    ActionCall call{&target, sender};
    CurrentCall current(&call);
    cls.callClassFunction(name, core::Value());
    return true;
}

}  // namespace ui
