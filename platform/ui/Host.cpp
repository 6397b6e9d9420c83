/*
 * Holds one process-wide current Host; destroying the installed host clears it, so current() then
 * returns null.
 */
#include "platform/ui/Host.h"

namespace ui {

namespace {
Host* currentHost = nullptr;
}

Host::~Host() {
    if (currentHost == this) currentHost = nullptr;
}

Host* Host::current() { return currentHost; }

void Host::install(Host* host) { currentHost = host; }

}  // namespace ui
