/*
 * Keeps one process-wide callback that the main thread sets or replaces and later runs on request.
 */
#include "platform/ui/web/WebEngineWarmUp.h"

#include <utility>

#include "platform/ui/core/MainThread.h"

namespace ui {

namespace {

std::function<void()>& preparer() {
    static auto* shared = new std::function<void()>;  // lives for the process
    return *shared;
}

}  // namespace

void prepareWebEngine() {
    CORE_CHECK_THREAD(mainThreadChecker());
    // An empty std::function tests false, so without a preparer this does nothing instead of
    // throwing std::bad_function_call.
    if (preparer()) preparer()();
}

void setWebEnginePreparer(std::function<void()> function) {
    CORE_CHECK_THREAD(mainThreadChecker());
    preparer() = std::move(function);
}

}  // namespace ui
