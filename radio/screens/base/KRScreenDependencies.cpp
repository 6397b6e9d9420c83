/*
 * Asserts that the radio player controller is set and returns the same object, so the check can be
 * chained.
 */
#include "radio/screens/base/KRScreenDependencies.h"

#include "platform/core/diagnostics/Assert.h"

const KRScreenDependencies& KRScreenDependencies::checked() const {
    CORE_ASSERT(radioPlayerController != nullptr,
                "a radio screen is handed its radio player controller where it is made");
    return *this;
}
