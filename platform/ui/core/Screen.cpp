/*
 * Hands out one shared screen object built from the current host's configuration, and replaces it
 * whenever that configuration changes; code that holds an older reference keeps the old values. It
 * also compares version texts number by number.
 */
#include "platform/ui/core/Screen.h"

#include <cstdlib>

#include "platform/ui/core/Host.h"

namespace ui {

core::Ref<Screen> Screen::mainScreen() {
    // One screen object per configuration in force: a new host with another
    // screen gives a new object, the same host always the same one.
    static core::Ref<Screen> screen;
    ScreenConfiguration configuration =
        Host::current() ? Host::current()->screenConfiguration() : ScreenConfiguration{};
    // Any differing field, such as a new system version, replaces the object.
    if (!screen || screen->configuration_.size != configuration.size ||
        screen->configuration_.scale != configuration.scale || screen->configuration_.idiom != configuration.idiom ||
        screen->configuration_.systemVersion != configuration.systemVersion ||
        screen->configuration_.systemName != configuration.systemName ||
        screen->configuration_.model != configuration.model)
        screen = std::make_shared<Screen>(configuration);
    return screen;
}

// Non-digits within a part are skipped, and a part missing from the shorter text counts as 0, so
// "7" equals "7.0". For "7.0" against "7.0.1" the first two parts tie, then 0 against 1 answers
// -1.
int Screen::compareVersions(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.') {
            if (a[i] >= '0' && a[i] <= '9') x = x * 10 + (a[i] - '0');
            ++i;
        }
        while (j < b.size() && b[j] != '.') {
            if (b[j] >= '0' && b[j] <= '9') y = y * 10 + (b[j] - '0');
            ++j;
        }
        if (x != y) return x < y ? -1 : 1;
        if (i < a.size()) ++i;
        if (j < b.size()) ++j;
    }
    return 0;
}

}  // namespace ui

// Only bounds and scale are reachable by name.
CORE_DEFINE_CLASS(ui::Screen, core::Object, [](core::ClassBuilder<ui::Screen>& c) {
    c.property("bounds", &ui::Screen::bounds);
    c.property("scale", &ui::Screen::scale);
})
