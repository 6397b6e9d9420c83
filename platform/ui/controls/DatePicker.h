#pragma once
// ui::DatePicker: wheels that choose a date (day, month, year), a time
// (hours, minutes) or both, in the device's time zone. A drag on a wheel
// turns it by one row per RowHeight points and, when the touch lifts,
// sends "value changed" with the new date pinned between the minimum and
// maximum dates; setDate from code sends nothing and is pinned the same way.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/formats/Date.h"
#include "platform/ui/controls/Control.h"

namespace ui {

enum class DatePickerMode : int { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

class DatePicker : public Control {
    CORE_OBJECT(DatePicker)
public:
    static constexpr double RowHeight = 36;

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

    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width > 0 ? size.width : 320, 216}; }
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void describeForDump(core::Dictionary& out) const override;

private:
    core::Date pinned(core::Date date) const;
    std::optional<gfx::Point> touchStart_;
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    core::Date date_;
    std::optional<core::Date> minimum_;
    std::optional<core::Date> maximum_;
    std::string locale_ = "fr_FR";
};

}  // namespace ui
