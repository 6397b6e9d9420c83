/*
 * Hands out one main-thread checker, built on the first call.
 */
#include "platform/ui/core/MainThread.h"

namespace ui {

const core::ThreadChecker& mainThreadChecker() {
    static const core::ThreadChecker checker{core::ThreadChecker::mainThread};
    return checker;
}

}  // namespace ui
