/*
 * Shows a date as a row of text wheels: day, month and year; date, hour and minute; or hour and
 * minute, depending on the mode. Each wheel's text comes from date_ through a DateFormatter
 * pattern and the locale. The date changes through a vertical drag on a column, through arrow and
 * page keys that sendKey routes to the first-responder picker, and through scroll deltas that
 * sendWheel routes to the picker under the point. Every turn goes through dateByTurning and pinned
 * before setDate. Drags send value changed at once; keys and scrolls send it after a settle delay
 * that restarts with each turn.
 */
#include "platform/ui/controls/DatePicker.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string_view>

#include "platform/core/formats/DateFormatter.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/core/EnumNames.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

namespace {

// component names the calendar field that dateByTurning moves; pattern formats the wheel's text.
struct WheelKind {
    const char* component;
    const char* pattern;
};

// Time and CountDownTimer break out of the switch and share the hour and minute wheels.
std::vector<WheelKind> wheelsFor(DatePickerMode mode) {
    switch (mode) {
        case DatePickerMode::Date:
            return {{"day", "d"}, {"month", "MMMM"}, {"year", "y"}};
        case DatePickerMode::DateAndTime:
            return {{"date", "EEE d MMM"}, {"hour", "HH"}, {"minute", "mm"}};
        case DatePickerMode::Time:
        case DatePickerMode::CountDownTimer:
            break;
    }
    return {{"hour", "HH"}, {"minute", "mm"}};
}

const EnumNames& datePickerModeNames() {
    // The names map to the DatePickerMode numbers so that interface files can write them.
    static const EnumNames names{{"time", 0}, {"date", 1}, {"dateAndTime", 2}, {"countDownTimer", 3}};
    return names;
}

}  // namespace

DatePicker::DatePicker() : DatePicker(gfx::Rect{0, 0, 320, 216}) {}

// Starts at the current time, with no minimum or maximum.
DatePicker::DatePicker(const gfx::Rect& frame) : Control(frame), date_(core::Date::now()) {}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    setProperty("datePickerMode", mode_, mode);
    setNeedsDisplay();
}

// Clamps into the optional limits. The maximum is applied second, so it wins when the minimum lies
// after it.
core::Date DatePicker::pinned(core::Date date) const {
    if (minimum_ && date < *minimum_) date = *minimum_;
    if (maximum_ && *maximum_ < date) date = *maximum_;
    return date;
}

void DatePicker::setDate(core::Date date) {
    // Every date is pinned before it is stored, and each limit setter calls setDate again, so a
    // new limit moves the current date inside it.
    setProperty("date", date_, pinned(date));
    setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<core::Date> date) {
    setProperty("minimumDate", minimum_, date);
    setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<core::Date> date) {
    setProperty("maximumDate", maximum_, date);
    setDate(date_);
}

void DatePicker::setLocaleIdentifier(std::string locale) {
    setProperty("localeIdentifier", locale_, std::move(locale));
    setNeedsDisplay();
}

std::vector<DatePicker::Wheel> DatePicker::wheels() const {
    std::vector<Wheel> out;
    for (const auto& kind : wheelsFor(mode_))
        out.push_back({kind.component, core::DateFormatter(kind.pattern, locale_).string(date_)});
    return out;
}

core::Date DatePicker::dateByTurning(std::size_t wheel, int rows) const {
    auto kinds = wheelsFor(mode_);
    // An out-of-range wheel or zero rows returns the date unchanged.
    if (wheel >= kinds.size() || rows == 0) return date_;
    // Calendar arithmetic in the device's time zone: the broken-down time
    // is moved and normalised by mktime (31 January plus a month is
    // 3 March, as the wheels' own days do not exist in every month).
    std::time_t seconds = static_cast<std::time_t>(std::floor(date_.secondsSince1970));
    // time_t holds whole seconds, so the sub-second fraction is set aside and added back after
    // mktime.
    double fraction = date_.secondsSince1970 - static_cast<double>(seconds);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    std::string component = kinds[wheel].component;
    if (component == "day" || component == "date")
        tm.tm_mday += rows;
    else if (component == "month")
        tm.tm_mon += rows;
    else if (component == "year")
        tm.tm_year += rows;
    else if (component == "hour")
        tm.tm_hour += rows;
    else if (component == "minute")
        tm.tm_min += rows;
    // -1 lets mktime decide daylight saving for the moved time rather than keep the old time's
    // setting.
    tm.tm_isdst = -1;
    std::time_t moved = std::mktime(&tm);
    // The result is pinned, so turning past a limit yields the limit itself.
    return pinned(core::Date{static_cast<double>(moved) + fraction});
}

void DatePicker::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = bounds();
    auto list = wheels();
    if (list.empty()) return;
    auto font = gfx::Font::systemFont(21);
    // The columns split the width evenly: 320 points with three wheels gives about 106.7 each.
    double columnWidth = b.width() / static_cast<double>(list.size());
    double midY = b.midY();
    // The selection band, then each wheel's rows: the current one in black,
    // its neighbours fading away from the band.
    canvas.fillRect({b.minX(), midY - RowHeight / 2, b.width(), 0.5}, gfx::Color::colorWithWhite(0.8));
    canvas.fillRect({b.minX(), midY + RowHeight / 2, b.width(), 0.5}, gfx::Color::colorWithWhite(0.8));
    for (std::size_t i = 0; i < list.size(); ++i) {
        gfx::Rect column{b.minX() + columnWidth * static_cast<double>(i), b.minY(), columnWidth, b.height()};
        // The wheel the keys turn, once the picker has them.
        if (i == selected_ && selectedByPerson_ && isFirstResponder())
            canvas.fillRect({column.minX(), midY - RowHeight / 2, column.width(), RowHeight},
                            gfx::Color::colorWithWhite(0.93));
        // Five rows, from -2 to 2, each formatted from the date turned by that many rows.
        // Neighbours are grey with alpha 1 - 0.3·|row|, which gives 0.7 and 0.4.
        for (int row = -2; row <= 2; ++row) {
            std::string text =
                row == 0 ? list[i].text
                         : core::DateFormatter(wheelsFor(mode_)[i].pattern, locale_).string(dateByTurning(i, row));
            if (row != 0 && text == list[i].text) continue;  // pinned: no row beyond the limit
            gfx::Color color = gfx::Color::colorWithWhite(row == 0 ? 0 : 0.6, row == 0 ? 1 : 1 - 0.3 * std::abs(row));
            // Rows step by RowHeight from the band; each text rect starts 6 below its row's top
            // and is 8 shorter.
            gfx::Rect r{column.minX(), midY - RowHeight / 2 + row * RowHeight + 6, column.width(), RowHeight - 8};
            canvas.drawText(text, r, *font, color, gfx::TextAlignment::Center, gfx::LineBreakMode::TruncateTail, 1);
        }
    }
}

void DatePicker::touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) {
    // The base class highlights the control and sends touch down first. The start point is then
    // saved for the drag, and the touched column becomes the selected wheel.
    Control::touchesBegan(touches, event);
    if (isEnabled() && !touches.empty()) {
        touchStart_ = touches.front()->locationInView(this);
        selected_ = wheelAt(touchStart_->x);
        selectedByPerson_ = true;
        // As first responder the picker receives keys through sendKey and draws its selected
        // wheel.
        becomeFirstResponder();
    }
}

// Returns the column under x, clamped to the first or last column: x 250 in 320 points with three
// wheels gives 2.34, which becomes 2. Zero wheels or zero width give 0.
std::size_t DatePicker::wheelAt(double x) const {
    auto count = wheelsFor(mode_).size();
    double columnWidth = bounds().width() / static_cast<double>(count);
    if (count == 0 || columnWidth <= 0) return 0;
    return static_cast<std::size_t>(std::clamp((x - bounds().minX()) / columnWidth, 0.0, count - 1.0));
}

void DatePicker::turnUntilRest(std::size_t wheel, int rows) {
    core::Date next = dateByTurning(wheel, rows);
    // Already at a limit: nothing is set and no event is scheduled.
    if (next == date_) return;
    setDate(next);
    auto& loop = core::RunLoop::main();
    // Cancelling before scheduling means rapid turns keep pushing the single value-changed event
    // back until SettleDelay after the last turn.
    loop.cancelPreviousPerformRequests(*this, "settle", core::Value());
    loop.performAfterDelay(*this, "settle", core::Value(), SettleDelay,
                           [](DatePicker& picker) { picker.sendActionsForControlEvents(ControlEventValueChanged); });
}

bool DatePicker::pressKey(Key key) {
    if (!isEnabled()) return false;
    auto kinds = wheelsFor(mode_);
    if (kinds.empty()) return false;
    if (!selectedByPerson_) {
        // The year first: the wheel a birth date needs most turns of.
        selected_ = 0;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (std::string_view(kinds[i].component) == "year") selected_ = i;
    }
    selectedByPerson_ = true;
    // Keeps a wheel index from a mode with more wheels within the current count.
    selected_ = std::min(selected_, kinds.size() - 1);
    // Left and Right only move the selection. Up turns the selected wheel back one row, Down
    // forward one row, and the page keys turn it by PageRows.
    switch (key) {
        case Key::Left:
            if (selected_ > 0) --selected_;
            break;
        case Key::Right:
            if (selected_ + 1 < kinds.size()) ++selected_;
            break;
        case Key::Up:
            turnUntilRest(selected_, -1);
            break;
        case Key::Down:
            turnUntilRest(selected_, 1);
            break;
        case Key::PageUp:
            turnUntilRest(selected_, -PageRows);
            break;
        case Key::PageDown:
            turnUntilRest(selected_, PageRows);
            break;
    }
    // Redraws even when only the selection moved, so the highlighted column follows it.
    setNeedsDisplay();
    return true;
}

bool DatePicker::scrollByWheel(gfx::Point point, double dy) {
    if (!isEnabled() || wheelsFor(mode_).empty()) return false;
    // Deltas accumulate, and each whole WheelNotch turns one row while the remainder is kept: 2.5
    // notches turn two rows and leave 0.5. Truncation toward zero treats negative deltas the same
    // way.
    wheelDistance_ += dy;
    auto rows = static_cast<int>(wheelDistance_ / WheelNotch);
    // Returns true even when no row turned, so the scroll counts as handled.
    if (rows == 0) return true;
    wheelDistance_ -= rows * WheelNotch;
    selected_ = wheelAt(point.x);
    selectedByPerson_ = true;
    turnUntilRest(selected_, rows);
    return true;
}

bool DatePicker::sendKey(Window& window, Key key) {
    // Keys reach a picker only when no view is taking keys and the first responder is a picker.
    if (window.viewTakingKeys() != nullptr) return false;
    auto* picker = dynamic_cast<DatePicker*>(window.firstResponder());
    return picker != nullptr && picker->pressKey(key);
}

bool DatePicker::sendWheel(View& window, gfx::Point windowPoint, double dy) {
    // Walks from the hit view up through its superviews to the nearest picker, then passes it the
    // point in its own coordinates.
    for (View* view = window.hitTest(windowPoint, nullptr); view != nullptr; view = view->superview())
        if (auto* picker = dynamic_cast<DatePicker*>(view))
            return picker->scrollByWheel(picker->convertPointFromView(windowPoint, &window), dy);
    return false;
}

void DatePicker::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    // The start is copied and cleared first, so a touch that began while disabled, which saved no
    // start, turns nothing.
    std::optional<gfx::Point> start = touchStart_;
    touchStart_.reset();
    Control::touchesEnded(touches, event);
    if (!start || touches.empty() || !isEnabled()) return;
    gfx::Point end = touches.front()->locationInView(this);
    if (bounds().width() <= 0) return;
    std::size_t wheel = wheelAt(start->x);
    // Dragging up brings later rows into the band.
    int rows = static_cast<int>(std::lround((start->y - end.y) / RowHeight));
    // A drag shorter than half a row rounds to 0 and turns nothing; 1.6 rows upward rounds to 2.
    if (rows == 0) return;
    core::Date next = dateByTurning(wheel, rows);
    if (next == date_) return;
    setDate(next);
    // A drag sends value changed at once, without the settle delay that keys and scrolls use.
    sendActionsForControlEvents(ControlEventValueChanged);
}

void DatePicker::describeForDump(core::Dictionary& out) const { out.set("date", core::Value(date_)); }

void DatePicker::describeAccessibility(AccessibilityNode& node) const {
    Control::describeAccessibility(node);
    node.role = AccessibilityRole::Group;
    node.name = "Sélecteur de date";
}

}  // namespace ui

// Registers the datePicker element and the mode reader for interface files, then the properties.
// The limits read as a date value or an empty one; setting any value that is not a date clears the
// limit.
CORE_DEFINE_CLASS(ui::DatePicker, ui::Control, [](core::ClassBuilder<ui::DatePicker>& c) {
    using ui::DatePicker;
    ui::Nib::registerElement("datePicker", "ui::DatePicker");
    ui::Nib::registerValueReader("UIDatePickerMode",
                                 [](std::string_view text, const ui::Nib&) -> std::optional<core::Value> {
                                     auto v = ui::parseEnum(text, ui::datePickerModeNames());
                                     if (!v) return std::nullopt;
                                     return core::Value(*v);
                                 });
    c.property("date", &DatePicker::date, static_cast<void (DatePicker::*)(core::Date)>(&DatePicker::setDate));
    c.property("localeIdentifier", &DatePicker::localeIdentifier, &DatePicker::setLocaleIdentifier);
    c.property(
        "datePickerMode", "UIDatePickerMode",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const DatePicker&>(o).datePickerMode()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<DatePicker&>(o).setDatePickerMode(
                static_cast<ui::DatePickerMode>(ui::enumValue(v, ui::datePickerModeNames())));
        });
    c.property(
        "maximumDate", "NSDate",
        [](const core::Object& o) {
            auto d = static_cast<const DatePicker&>(o).maximumDate();
            return d ? core::Value(*d) : core::Value();
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<DatePicker&>(o).setMaximumDate(v.isDate() ? std::optional<core::Date>(v.date()) : std::nullopt);
        });
    c.property(
        "minimumDate", "NSDate",
        [](const core::Object& o) {
            auto d = static_cast<const DatePicker&>(o).minimumDate();
            return d ? core::Value(*d) : core::Value();
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<DatePicker&>(o).setMinimumDate(v.isDate() ? std::optional<core::Date>(v.date()) : std::nullopt);
        });
})
