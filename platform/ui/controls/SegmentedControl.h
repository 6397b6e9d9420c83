#pragma once
// ui::SegmentedControl: a row of equal segments with titles, one of them
// selected (or none: NoSegment). A touch that lifts on an enabled segment
// other than the selected one selects it and sends "value changed";
// setSelectedSegmentIndex from code sends nothing. The selected segment is
// filled with the tint colour, the others outlined by it.

#include <map>
#include <string>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/ui/controls/Control.h"

namespace ui {

class SegmentedControl : public Control {
    CORE_OBJECT(SegmentedControl)
public:
    static constexpr long NoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(const gfx::Rect& frame);
    explicit SegmentedControl(std::vector<std::string> titles);

    std::size_t numberOfSegments() const { return segments_.size(); }
    void insertSegmentWithTitle(std::string title, std::size_t index, bool animated = false);
    void removeSegmentAtIndex(std::size_t index, bool animated = false);
    void removeAllSegments();
    // An index out of range is a programming error.
    std::string titleForSegmentAtIndex(std::size_t index) const;
    void setTitle(std::string title, std::size_t index);
    bool isEnabledForSegmentAtIndex(std::size_t index) const;
    void setEnabled(bool enabled, std::size_t index);
    using Control::setEnabled;

    long selectedSegmentIndex() const { return selected_; }
    // NoSegment, or an index below numberOfSegments (else a programming error).
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { setProperty("momentary", momentary_, momentary); }
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    // Title attributes per state ("NSFont", "NSColor"): the normal state's
    // font is the titles' font; a colour replaces the tint for the
    // segments in that state (ControlStateNormal or ControlStateSelected).
    core::Dictionary titleTextAttributesForState(unsigned state) const;
    void setTitleTextAttributes(core::Dictionary attributes, unsigned state);

    // The segment's rectangle in the control's coordinates, and the segment
    // at a point (NoSegment outside).
    gfx::Rect rectForSegment(std::size_t index) const;
    long segmentAtPoint(gfx::Point point) const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    // With the focus, Left and Right select the segment before or after
    // (enabled ones; "value changed" sent); Return and Space press nothing.
    bool pressKey(const KeyPress& press) override;
    bool activateFromKeyboard() override { return false; }
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

    // Key-value coding: the titles as an array.
    core::Value titlesValue() const;

private:
    struct Segment {
        std::string title;
        bool enabled = true;
    };
    gfx::Color tint() const;
    std::vector<Segment> segments_;
    long selected_ = NoSegment;
    bool momentary_ = false;
    gfx::FontPtr font_;
    std::map<unsigned, core::Dictionary> attributes_;
};

}  // namespace ui
