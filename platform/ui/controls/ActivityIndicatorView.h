#pragma once
// ui::ActivityIndicatorView: the spinning wheel shown while something runs.
// Twelve spokes fade around a circle; while animating, the brightest spoke
// steps round twelve times a second (a run-loop timer that runs only while
// the indicator is animating and in a window). By default a stopped
// indicator hides itself and a started one shows itself again.
//
//   auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
//   spinner->startAnimating();   // shown, spinning
//   spinner->stopAnimating();    // hidden (hidesWhenStopped)

#include <memory>
#include <optional>

#include "platform/ui/core/EnumNames.h"
#include "platform/ui/core/View.h"

namespace core {
class Timer;
}

namespace ui {

// The sizes: large is 37 points square, the others 20.
enum class ActivityIndicatorViewStyle : int { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
    CORE_OBJECT(ActivityIndicatorView)
public:
    ActivityIndicatorView();
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style);
    explicit ActivityIndicatorView(const gfx::Rect& frame);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    // Changing the style resizes the indicator about its centre.
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    // The spokes' colour: set, or the style's (white; grey for Gray).
    gfx::Color color() const;
    void setColor(std::optional<gfx::Color> color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // Which spoke is brightest now (0 to 11, advancing while animating).
    int phase() const { return phase_; }

    static gfx::Size sizeForStyle(ActivityIndicatorViewStyle style);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    std::optional<gfx::Size> intrinsicContentSize() const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void didMoveToWindow() override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    void updateTimer();

    ActivityIndicatorViewStyle style_ = ActivityIndicatorViewStyle::White;
    std::optional<gfx::Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    int phase_ = 0;
    std::shared_ptr<core::Timer> timer_;
};

// "whiteLarge", "white", "gray" (interface files).
const EnumNames& activityIndicatorStyleNames();

}  // namespace ui
