/*
 * Keeps an ordered list of titled segments, each of which can be enabled or disabled, and at most
 * one selected index. It draws them as equal slices of the bounds and turns touches and Left/Right
 * keys into selection changes plus "value changed" actions. Inserting and removing segments shifts
 * the selected index so that the same segment stays selected. Title attributes are kept per
 * control state: the normal state's font becomes the control's font, and each state's colour
 * overrides the text colour when drawing. The class registration at the end exposes the properties
 * to interface files, including titles written as a '|'-separated string.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>

#include "platform/core/diagnostics/Assert.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

// Starts with zero width and the fixed height of 29 that sizeThatFits also returns.
SegmentedControl::SegmentedControl() : SegmentedControl(gfx::Rect{0, 0, 0, 29}) {}

SegmentedControl::SegmentedControl(const gfx::Rect& frame) : Control(frame), font_(gfx::Font::systemFont(13)) {}

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : SegmentedControl() {
    // Every segment starts enabled; sizing the frame below relies on the segments already being in
    // place.
    for (auto& t : titles) segments_.push_back({std::move(t), true});
    // For example, three titles whose widest measures 40 give a frame (40 + 24) * 3 = 192 wide.
    setFrame({0, 0, sizeThatFits({}).width, 29});
}

void SegmentedControl::insertSegmentWithTitle(std::string title, std::size_t index, bool) {
    // An index past the end is clamped, so the segment is appended rather than rejected.
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<long>(index), Segment{std::move(title), true});
    // Keeps the same segment selected. With selection 1, inserting at 1 moves it to 2. This writes
    // selected_ directly rather than through setProperty.
    if (selected_ != NoSegment && static_cast<std::size_t>(selected_) >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(std::size_t index, bool) {
    CORE_ASSERT(index < segments_.size(), "SegmentedControl: segment %zu out of range (%zu segments)", index,
                segments_.size());
    segments_.erase(segments_.begin() + static_cast<long>(index));
    // Removing the selected segment clears the selection. Removing one before it shifts the index
    // down, so selection 3 becomes 2 after removing segment 1.
    if (selected_ == static_cast<long>(index))
        setProperty("selectedSegmentIndex", selected_, NoSegment);
    else if (selected_ > static_cast<long>(index))
        setProperty("selectedSegmentIndex", selected_, selected_ - 1);
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    setProperty("selectedSegmentIndex", selected_, NoSegment);
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t index) const {
    CORE_ASSERT(index < segments_.size(), "SegmentedControl: segment %zu out of range (%zu segments)", index,
                segments_.size());
    return segments_[index].title;
}

void SegmentedControl::setTitle(std::string title, std::size_t index) {
    CORE_ASSERT(index < segments_.size(), "SegmentedControl: segment %zu out of range (%zu segments)", index,
                segments_.size());
    segments_[index].title = std::move(title);
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(std::size_t index) const {
    CORE_ASSERT(index < segments_.size(), "SegmentedControl: segment %zu out of range (%zu segments)", index,
                segments_.size());
    return segments_[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, std::size_t index) {
    CORE_ASSERT(index < segments_.size(), "SegmentedControl: segment %zu out of range (%zu segments)", index,
                segments_.size());
    segments_[index].enabled = enabled;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    CORE_ASSERT(index == NoSegment || (index >= 0 && static_cast<std::size_t>(index) < segments_.size()),
                "SegmentedControl: selected segment %ld out of range (%zu segments)", index, segments_.size());
    setProperty("selectedSegmentIndex", selected_, index);
    setNeedsDisplay();
}

void SegmentedControl::setFont(gfx::FontPtr font) {
    // A null font falls back to the 13-point system font, so font_ is never null where
    // sizeThatFits and draw dereference it.
    if (!font) font = gfx::Font::systemFont(13);
    setProperty("font", font_, std::move(font));
    setNeedsDisplay();
}

core::Dictionary SegmentedControl::titleTextAttributesForState(unsigned state) const {
    auto it = attributes_.find(state);
    // An unset state yields an empty dictionary, so draw finds no "NSColor" and keeps its default
    // colour.
    return it == attributes_.end() ? core::Dictionary{} : it->second;
}

void SegmentedControl::setTitleTextAttributes(core::Dictionary attributes, unsigned state) {
    // Only the normal state's "NSFont" changes the control's font. The whole dictionary is still
    // stored so draw can read its "NSColor".
    if (state == ControlStateNormal) {
        if (gfx::FontPtr font = core::ValueConversion<gfx::FontPtr>::from(attributes["NSFont"])) setFont(font);
    }
    attributes_[state] = std::move(attributes);
    setNeedsDisplay();
}

gfx::Rect SegmentedControl::rectForSegment(std::size_t index) const {
    gfx::Rect b = bounds();
    // Returns an empty rect when there are no segments, which avoids dividing by zero below. The
    // index itself is not range-checked here.
    if (segments_.empty()) return {};
    double w = b.width() / static_cast<double>(segments_.size());
    // For example, 300 points of width and 3 segments give 100 each, and segment 2 starts at minX
    // + 200.
    return {b.minX() + w * static_cast<double>(index), b.minY(), w, b.height()};
}

long SegmentedControl::segmentAtPoint(gfx::Point point) const {
    for (std::size_t i = 0; i < segments_.size(); ++i)
        if (rectForSegment(i).contains(point)) return static_cast<long>(i);
    return NoSegment;
}

gfx::Size SegmentedControl::sizeThatFits(gfx::Size) const {
    // Segments are equal: each as wide as the widest title plus margins.
    double widest = 0;
    for (const auto& s : segments_)
        widest = std::max(widest, font_->measure(s.title, 0, gfx::LineBreakMode::Clip, 1).width);
    // The size argument is ignored. The width is zero with no segments.
    return {(widest + 24) * static_cast<double>(segments_.size()), 29};
}

// Used when no tint colour is set.
gfx::Color SegmentedControl::tint() const { return tintColor().value_or(gfx::Color::fromRGB255(0, 122, 255)); }

void SegmentedControl::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = bounds();
    gfx::Color tint = this->tint();
    // A disabled control draws everything at 40% of the tint's alpha.
    if (!isEnabled()) tint.alpha *= 0.4;
    canvas.fillRoundedRect(b.inset(0.5, 0.5), 4, gfx::Color::clear());
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        gfx::Rect r = rectForSegment(i);
        bool selected = static_cast<long>(i) == selected_;
        if (selected) {
            canvas.save();
            // Clips to the rounded bounds so that a selected first or last segment keeps the
            // rounded corners.
            canvas.clipToRoundedRect(b, 4);
            canvas.fillRect(r, tint);
            canvas.restore();
        }
        // Draws a 1-point divider centred on the boundary with the previous segment.
        if (i > 0) canvas.fillRect({r.minX() - 0.5, r.minY(), 1, r.height()}, tint);
        gfx::Color text = selected ? gfx::Color::white() : tint;
        auto attrs = titleTextAttributesForState(selected ? ControlStateSelected : ControlStateNormal);
        // A colour in the attributes for this segment's state replaces both the white and the tint
        // defaults.
        if (auto c = parseColor(attrs["NSColor"].stringOr(""))) text = *c;
        if (!segments_[i].enabled) text.alpha *= 0.4;
        gfx::Size size = font_->measure(segments_[i].title, r.width() - 8, gfx::LineBreakMode::TruncateTail, 1);
        // The title is inset 4 points on each side, centred vertically at its measured height, and
        // truncated at the tail.
        canvas.drawText(segments_[i].title, {r.minX() + 4, r.midY() - size.height / 2, r.width() - 8, size.height},
                        *font_, text, gfx::TextAlignment::Center, gfx::LineBreakMode::TruncateTail, 1);
    }
    // The outline is stroked last so that it lies over the selected fill.
    canvas.strokeRoundedRect(b.inset(0.5, 0.5), 4, tint, 1);
}

void SegmentedControl::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    // Captured before Control::touchesEnded runs, together with the segment under the first touch
    // at the lift.
    bool wasTracking = isHighlighted();
    long segment = touches.empty() ? NoSegment : segmentAtPoint(touches.front()->locationInView(this));
    Control::touchesEnded(touches, event);
    if (!wasTracking || !isEnabled() || segment == NoSegment) return;
    if (!segments_[static_cast<std::size_t>(segment)].enabled) return;
    // A momentary control reports the tap without changing the selection.
    if (momentary_) {
        sendActionsForControlEvents(ControlEventValueChanged);
        return;
    }
    // A tap on the segment that is already selected sends nothing.
    if (segment == selected_) return;
    setSelectedSegmentIndex(segment);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void SegmentedControl::describeForDump(core::Dictionary& out) const {
    out.set("titles", titlesValue());
    out.set("selectedSegmentIndex", selected_);
}

core::Value SegmentedControl::titlesValue() const {
    core::Array titles;
    for (const auto& s : segments_) titles.push_back(core::Value(s.title));
    return core::Value(std::move(titles));
}

void SegmentedControl::describeAccessibility(AccessibilityNode& node) const {
    Control::describeAccessibility(node);
    node.role = AccessibilityRole::TabList;
    // The control itself is a tab list that is neither focusable nor selected. Each segment
    // becomes a focusable tab child, numbered from 1.
    node.states &= ~(AccessibilityStateFocusable | AccessibilityStateSelected);
    for (std::size_t i = 0; i < numberOfSegments(); ++i) {
        AccessibilityNode tab = accessibilityPart(*this, static_cast<int>(i) + 1, AccessibilityRole::Tab,
                                                  titleForSegmentAtIndex(i), rectForSegment(i));
        tab.states |= AccessibilityStateFocusable;
        if (static_cast<long>(i) == selectedSegmentIndex()) tab.states |= AccessibilityStateSelected;
        if (!isEnabled() || !isEnabledForSegmentAtIndex(i)) tab.states |= AccessibilityStateDisabled;
        // Segments with an empty frame, such as when the bounds have zero width, are left out.
        if (!tab.frame.isEmpty()) node.children.push_back(std::move(tab));
    }
}

bool SegmentedControl::pressKey(const KeyPress& press) {
    // Any modifier, a disabled control, or a press already offered elsewhere leaves the key
    // unhandled.
    if (press.offered || !isEnabled() || press.modifiers != KeyModifierNone) return false;
    if (press.key != Key::Left && press.key != Key::Right) return false;
    long step = press.key == Key::Right ? 1 : -1;
    long count = static_cast<long>(numberOfSegments());
    // Without a selection, Right starts at segment 0 and Left at the last segment. Otherwise the
    // search starts at the neighbour. Disabled segments are skipped and there is no wrap-around:
    // with 4 segments, 1 selected and 2 disabled, Right selects 3.
    for (long at = selected_ == NoSegment ? (step > 0 ? 0 : count - 1) : selected_ + step; at >= 0 && at < count;
         at += step)
        if (isEnabledForSegmentAtIndex(static_cast<std::size_t>(at))) {
            // Holds a reference so the control outlives any action that removes it.
            auto keep = ref();
            setSelectedSegmentIndex(at);
            sendActionsForControlEvents(ControlEventValueChanged);
            break;
        }
    // Left and Right are consumed even when the selection is already at an end.
    return true;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::SegmentedControl, ui::Control, [](core::ClassBuilder<ui::SegmentedControl>& c) {
    using ui::SegmentedControl;
    ui::Nib::registerElement("segmentedControl", "ui::SegmentedControl");
    c.property("selectedSegmentIndex", &SegmentedControl::selectedSegmentIndex,
               &SegmentedControl::setSelectedSegmentIndex);
    c.property("momentary", &SegmentedControl::isMomentary, &SegmentedControl::setMomentary);
    c.property("font", &SegmentedControl::font, &SegmentedControl::setFont);
    c.property(
        "titleTextAttributes", "NSDictionary",
        [](const core::Object& o) {
            return core::Value(
                static_cast<const SegmentedControl&>(o).titleTextAttributesForState(ui::ControlStateNormal));
        },
        [](core::Object& o, const core::Value& v) {
            // Reads and writes only the normal state. A value that is not a dictionary stores an
            // empty one.
            static_cast<SegmentedControl&>(o).setTitleTextAttributes(
                v.isDictionary() ? v.dictionary() : core::Dictionary{}, ui::ControlStateNormal);
        });
    // Interface files write the titles as "Un|Deux|Trois".
    c.property(
        "segmentTitles", "NSString",
        [](const core::Object& o) { return static_cast<const SegmentedControl&>(o).titlesValue(); },
        [](core::Object& o, const core::Value& v) {
            auto& s = static_cast<SegmentedControl&>(o);
            // Any string that is not a string, or an empty string, leaves no segments.
            s.removeAllSegments();
            std::string text = v.isString() ? v.string() : std::string();
            std::size_t start = 0;
            while (!text.empty()) {
                std::size_t bar = text.find('|', start);
                // For "A|B", "A" is taken up to the bar at 1. The search then resumes at 2, finds
                // no bar, and takes "B". "A||B" yields an empty middle title, and a trailing '|'
                // yields an empty last segment.
                s.insertSegmentWithTitle(text.substr(start, bar - start), s.numberOfSegments());
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        });
})
