/*
 * Keeps the first responder on the responder's window, passing it over only when the current
 * holder agrees to resign. Touch and remote-control events default to forwarding along
 * nextResponder until a responder handles them. Actions are resolved by walking the same chain
 * from this responder to the first one whose class answers the action.
 */
#include "platform/ui/core/Responder.h"

#include "platform/ui/core/Action.h"
#include "platform/ui/core/Window.h"

namespace ui {

// If the current first responder refuses to resign, it stays in place and this call returns false;
// a responder without a window can never become first responder.
bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    Window* window = responderWindow();
    if (window == nullptr) return false;
    if (Responder* current = window->firstResponder()) {
        if (!current->resignFirstResponder()) return false;
    }
    window->setFirstResponder(this);
    return true;
}

// Returns true whenever resigning is allowed, even when this responder was not first or has no
// window.
bool Responder::resignFirstResponder() {
    if (!canResignFirstResponder()) return false;
    Window* window = responderWindow();
    if (window != nullptr && window->firstResponder() == this) window->setFirstResponder(nullptr);
    return true;
}

bool Responder::isFirstResponder() const {
    Window* window = responderWindow();
    return window != nullptr && window->firstResponder() == this;
}

// At the end of the chain, where nextResponder is null, the touches are dropped.
void Responder::touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const std::vector<TouchPtr>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

void Responder::remoteControlReceivedWithEvent(const Event& event) {
    if (Responder* next = nextResponder()) next->remoteControlReceivedWithEvent(event);
}

// The base responder takes no text and reports false.
bool Responder::insertText(std::string_view text) { return false; }

bool Responder::deleteBackward() { return false; }

bool Responder::pressEditingKey(EditingKey) { return false; }

bool Responder::respondsToAction(std::string_view action) const { return classAnswersAction(objectClass(), action); }

bool Responder::performAction(std::string_view action, core::Object* sender) {
    return sendActionToTarget(action, *this, sender);
}

// The walk starts at this responder itself; const_cast hands back a mutable pointer found through
// the const chain.
Responder* Responder::targetForAction(std::string_view action) const {
    for (const Responder* r = this; r != nullptr; r = r->nextResponder())
        if (r->respondsToAction(action)) return const_cast<Responder*>(r);
    return nullptr;
}

// Returns false both when no responder in the chain answers the action and when the target's
// performAction fails.
bool Responder::tryToPerform(std::string_view action, core::Object* sender) {
    Responder* target = targetForAction(action);
    return target != nullptr && target->performAction(action, sender);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Responder, core::Object)
