#pragma once
// ui::Screen: the device's screen as the toolkit sees it: its bounds in
// points, its scale (pixels per point), the kind of device (phone or tablet)
// and the system version that code compares against ("7.0").
//
// The host decides the screen (ui::Host::screenConfiguration); without a host
// it is a phone of 375x667 points at scale 2.

#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/gfx/Geometry.h"

namespace ui {

enum class UserInterfaceIdiom : int { Unspecified = -1, Phone = 0, Pad = 1 };

struct ScreenConfiguration {
    gfx::Size size{375, 667};
    double scale = 2;
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    std::string systemName = "KestrelOS";
    std::string systemVersion = "8.0";
    std::string model = "Phone";

    static ScreenConfiguration phone() { return {}; }
    static ScreenConfiguration tablet() {
        ScreenConfiguration c;
        c.size = {768, 1024};
        c.idiom = UserInterfaceIdiom::Pad;
        c.model = "Tablet";
        return c;
    }
};

class Screen : public core::Object {
    CORE_OBJECT(Screen)
public:
    Screen() = default;
    explicit Screen(ScreenConfiguration configuration) : configuration_(std::move(configuration)) {}

    // The screen of the current host.
    static core::Ref<Screen> mainScreen();

    gfx::Rect bounds() const { return {0, 0, configuration_.size.width, configuration_.size.height}; }
    double scale() const { return configuration_.scale; }
    UserInterfaceIdiom userInterfaceIdiom() const { return configuration_.idiom; }
    const std::string& systemName() const { return configuration_.systemName; }
    const std::string& systemVersion() const { return configuration_.systemVersion; }
    const std::string& model() const { return configuration_.model; }
    const ScreenConfiguration& configuration() const { return configuration_; }

    // Compares two version texts number by number ("7.0" < "7.0.1" < "10");
    // answers -1, 0 or 1.
    static int compareVersions(std::string_view a, std::string_view b);

private:
    ScreenConfiguration configuration_;
};

}  // namespace ui
