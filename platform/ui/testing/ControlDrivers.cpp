#include "platform/ui/testing/ControlDrivers.h"

#include <cmath>

#include <algorithm>
#include <optional>
#include <vector>
#include "platform/ui/sheets/ActionSheet.h"
#include "platform/ui/sheets/ActivityViewController.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/core/Window.h"

namespace ui::testing {

namespace {

// Whether a touch at `windowPoint` reaches `view` (or a descendant).
bool reaches(Window& window, View& view, gfx::Point windowPoint) {
    View* hit = window.hitTest(windowPoint, nullptr);
    return hit != nullptr && hit->isDescendantOfView(&view);
}

}  // namespace

bool pressSegment(HeadlessHost& host, SegmentedControl& control, std::size_t index) {
    Window* window = control.window();
    if (window == nullptr || index >= control.numberOfSegments()) return false;
    host.layout();
    gfx::Point p = control.convertPointToView(control.rectForSegment(index).center(), nullptr);
    bool ok = reaches(*window, control, p);
    host.tapAt(p, window);
    return ok;
}

namespace {

// Where a drag of the slider's thumb to `value` starts and ends, in the
// window's points, and whether a touch at its start reaches the slider.
struct SliderDrag {
    gfx::Point from, to;
    bool reaches;
};

std::optional<SliderDrag> sliderDrag(HeadlessHost& host, Slider& slider, double value) {
    Window* window = slider.window();
    if (window == nullptr) return std::nullopt;
    host.layout();
    double y = slider.bounds().midY();
    gfx::Point from = slider.convertPointToView({slider.xForValue(slider.value()), y}, nullptr);
    gfx::Point to = slider.convertPointToView({slider.xForValue(value), y}, nullptr);
    return SliderDrag{from, to, reaches(*window, slider, from)};
}

}  // namespace

bool moveSlider(HeadlessHost& host, Slider& slider, double value) {
    std::optional<SliderDrag> drag = sliderDrag(host, slider, value);
    if (!drag) return false;
    host.drag(drag->from, drag->to, 10, slider.window());
    return drag->reaches;
}

bool holdSlider(HeadlessHost& host, Slider& slider, double value) {
    std::optional<SliderDrag> drag = sliderDrag(host, slider, value);
    if (!drag) return false;
    host.touchDown(drag->from, slider.window());
    host.touchMove(drag->to);
    return drag->reaches;
}

bool pickDate(HeadlessHost& host, DatePicker& picker, core::Date date) {
    Window* window = picker.window();
    if (window == nullptr) return false;
    host.layout();
    // Each wheel in turn is turned until it shows the wanted text (or stops
    // moving at a limit); the wheels' texts for the target come from a
    // picker of the same mode holding the target date.
    DatePicker target;
    target.setDatePickerMode(picker.datePickerMode());
    target.setLocaleIdentifier(picker.localeIdentifier());
    target.setDate(date);
    auto wanted = target.wheels();
    std::size_t count = wanted.size();
    double columnWidth = picker.bounds().width() / static_cast<double>(count);
    // The wheels turn from the largest unit (the last wheel in the date
    // mode, the first in the others) so that a month with fewer days does
    // not move the day again.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i) order.push_back(i);
    if (picker.datePickerMode() == DatePickerMode::Date) std::reverse(order.begin(), order.end());
    for (std::size_t wheel : order) {
        for (int guard = 0; guard < 400; ++guard) {
            auto now = picker.wheels();
            if (now[wheel].text == wanted[wheel].text) break;
            // Up (later) when the target is after the picker's date.
            int direction = picker.date() < date ? 1 : -1;
            // Larger steps when far away in this wheel's unit.
            int rows = direction;
            core::Date before = picker.date();
            double x = picker.bounds().minX() + columnWidth * (static_cast<double>(wheel) + 0.5);
            double y = picker.bounds().midY();
            gfx::Point from = picker.convertPointToView({x, y}, nullptr);
            gfx::Point to = picker.convertPointToView({x, y - rows * DatePicker::RowHeight}, nullptr);
            if (!reaches(*window, picker, from)) return false;
            host.drag(from, to, 4, window);
            if (picker.date() == before) break;  // held at a limit
        }
    }
    auto now = picker.wheels();
    for (std::size_t i = 0; i < count; ++i)
        if (now[i].text != wanted[i].text) return false;
    return true;
}

namespace {

bool tapButton(HeadlessHost& host, Button* button) {
    if (button == nullptr || button->window() == nullptr) return false;
    return host.tap(*button);
}

}  // namespace

bool pressAlertButton(HeadlessHost& host, AlertView& alert, std::size_t index) {
    host.layout();
    return tapButton(host, alert.buttonAtIndex(static_cast<long>(index)));
}

bool pressActionSheetButton(HeadlessHost& host, ActionSheet& sheet, std::size_t index) {
    host.layout();
    return tapButton(host, sheet.buttonAtIndex(static_cast<long>(index)));
}

bool chooseActivity(HeadlessHost& host, ActivityViewController& sheet, const std::string& activityType) {
    if (!sheet.isViewLoaded() || sheet.view()->window() == nullptr) return false;
    host.layout();
    // The rows are the sheet's buttons titled by the kinds.
    std::string title = activityTitle(activityType);
    std::vector<View*> pending{sheet.view().get()};
    while (!pending.empty()) {
        View* v = pending.back();
        pending.pop_back();
        if (auto* button = dynamic_cast<Button*>(v); button && button->currentTitle() == title)
            return host.tap(*button);
        for (const auto& child : v->subviews()) pending.push_back(child.get());
    }
    return false;
}

bool tapBarButtonItem(HeadlessHost& host, BarButtonItem& item) {
    host.layout();
    View* view = item.existingView();
    if (view == nullptr || view->window() == nullptr) return false;
    return host.tap(*view);
}

}  // namespace ui::testing
