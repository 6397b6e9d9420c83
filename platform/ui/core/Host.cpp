/*
 * Holds the installed host in a file-local pointer, set only on the main thread and cleared when
 * that host is destroyed.
 */
#include "platform/ui/core/Host.h"

#include "platform/ui/core/MainThread.h"

namespace ui {

namespace {
Host* currentHost = nullptr;
}

Host::~Host() {
    if (currentHost == this) currentHost = nullptr;
}

Host* Host::current() { return currentHost; }

void Host::install(Host* host) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    currentHost = host;
}

}  // namespace ui
