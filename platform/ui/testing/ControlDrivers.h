#pragma once
// Test drivers for the controls, bars and sheets, as free functions over the
// headless host: each acts as a finger would (touches at the right place in
// the window), so that a control hidden, covered or disabled does not act.
//
//   ui::testing::pressSegment(host, *segments, 1);
//   ui::testing::moveSlider(host, *slider, 0.75);
//   ui::testing::pickDate(host, *picker, birthday);
//   ui::testing::pressAlertButton(host, *alert, 0);
//   ui::testing::tapBarButtonItem(host, *item);

#include <cstddef>
#include <string>

#include "platform/core/formats/Date.h"

namespace ui {

class ActionSheet;
class ActivityViewController;
class AlertView;
class BarButtonItem;
class DatePicker;
class HeadlessHost;
class SegmentedControl;
class Slider;

namespace testing {

// A tap on the segment's centre. Answers whether the touch reached the control.
bool pressSegment(HeadlessHost& host, SegmentedControl& control, std::size_t index);
// A drag of the thumb from where it is to where `value` sits.
bool moveSlider(HeadlessHost& host, Slider& slider, double value);
// The same drag, held: the touch stays down over `value` until
// host.touchUp() lifts it (the thumb is let go there).
bool holdSlider(HeadlessHost& host, Slider& slider, double value);
// Drags on the wheels, one after the other, until the picker shows `date`'s
// day, month and year (hour and minute in the time modes) or a limit stops
// it. Answers whether the picker's date matches at the end.
bool pickDate(HeadlessHost& host, DatePicker& picker, core::Date date);
// A tap on the button at `index` of a shown alert or action sheet (the
// indices their delegates and blocks see). False when it is not shown.
bool pressAlertButton(HeadlessHost& host, AlertView& alert, std::size_t index);
bool pressActionSheetButton(HeadlessHost& host, ActionSheet& sheet, std::size_t index);
// A tap on the row of `activityType` in a shown share sheet (false when
// the sheet is not shown or does not offer it).
bool chooseActivity(HeadlessHost& host, ActivityViewController& sheet, const std::string& activityType);
// A tap on the item's place in its navigation bar.
bool tapBarButtonItem(HeadlessHost& host, BarButtonItem& item);

}  // namespace testing
}  // namespace ui
