#pragma once
// ui::DatePicker: wheels that choose a date (day, month, year), a time
// (hours, minutes) or both, in the device's time zone. A drag on a wheel
// turns it by one row per RowHeight points and, when the touch lifts,
// sends "value changed" with the new date pinned between the minimum and
// maximum dates; setDate from code sends nothing and is pinned the same way.
//
// On a desktop the picker also answers the keys and the mouse wheel (the
// window host passes them on through sendKey and sendWheel): a touch makes
// it the first responder and selects the wheel under the touch (the year
// wheel until then, else the first); Up and Down turn the selected wheel by
// a row, Page Up and Page Down by PageRows (ten years at a time on the year
// wheel), Left and Right select the wheel beside it; the mouse wheel turns
// the wheel under the pointer, a row per notch. The rows move at once, and
// "value changed" is sent once the wheel has rested SettleDelay seconds, as
// a wheel that stops spinning.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/formats/Date.h"
#include "platform/ui/controls/Control.h"

namespace ui {

class Window;

enum class DatePickerMode : int { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

class DatePicker : public Control {
    CORE_OBJECT(DatePicker)
public:
    static constexpr double RowHeight = 36;
    static constexpr int PageRows = 10;
    static constexpr double SettleDelay = 0.8;
    // The distance of the mouse wheel that turns a wheel by one row.
    static constexpr double WheelNotch = 40;
    enum class Key : int { Up, Down, Left, Right, PageUp, PageDown };

    DatePicker();
    explicit DatePicker(const gfx::Rect& frame);

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    core::Date date() const { return date_; }
    void setDate(core::Date date);
    void setDate(core::Date date, bool animated) { (void)animated, setDate(date); }
    std::optional<core::Date> minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<core::Date> date);
    std::optional<core::Date> maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<core::Date> date);
    // The locale of the month names ("fr_FR" by default).
    const std::string& localeIdentifier() const { return locale_; }
    void setLocaleIdentifier(std::string locale);

    // The wheels of the mode, left to right, with the text of their current
    // row: {"day", "14"}, {"month", "décembre"}, {"year", "2026"}...
    struct Wheel {
        std::string component;
        std::string text;
    };
    std::vector<Wheel> wheels() const;
    // The date with one wheel turned by `rows` (positive: later), pinned.
    core::Date dateByTurning(std::size_t wheel, int rows) const;

    // The wheel the keys turn.
    std::size_t selectedWheel() const { return selected_; }
    // A key to the picker; false when it is not one the picker answers.
    bool pressKey(Key key);
    // The mouse wheel `dy` points (positive: down, later rows) over `point`
    // (the picker's coordinates).
    bool scrollByWheel(gfx::Point point, double dy);
    // The key to the window's first responder when that is a picker.
    static bool sendKey(Window& window, Key key);
    // The mouse wheel to the picker under `windowPoint`, if any.
    static bool sendWheel(View& window, gfx::Point windowPoint, double dy);
    bool canBecomeFirstResponder() const override { return isEnabled(); }

    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width > 0 ? size.width : 320, 216}; }
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    core::Date pinned(core::Date date) const;
    std::size_t wheelAt(double x) const;
    // Turns `wheel` by `rows` at once and sends "value changed" once it rests.
    void turnUntilRest(std::size_t wheel, int rows);
    std::optional<gfx::Point> touchStart_;
    std::size_t selected_ = 0;
    bool selectedByPerson_ = false;
    double wheelDistance_ = 0;
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    core::Date date_;
    std::optional<core::Date> minimum_;
    std::optional<core::Date> maximum_;
    std::string locale_ = "fr_FR";
};

}  // namespace ui
