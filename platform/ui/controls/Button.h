#pragma once
// ui::Button: a button of the custom kind: a title, a title colour, an
// image and a background image per state (normal, highlighted, selected,
// disabled; a state without its own value shows the normal one), shown
// through its title label and image view (subviews the screens may style),
// the image left of the title, both centred in the bounds less the content
// insets (or against an edge by contentHorizontalAlignment) and each moved
// by its own insets. A highlighted button without a highlighted title
// colour dims its title; a disabled one fades it. Taps send its actions
// (see Control); `highlighted` is observable.

#include <map>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/controls/Control.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

namespace ui {

enum class ControlContentHorizontalAlignment : int { Center = 0, Left = 1, Right = 2, Fill = 3 };

class Button : public Control {
    CORE_OBJECT(Button)
public:
    Button();
    explicit Button(const gfx::Rect& frame);

    // The title for `state`, falling back to the normal state's.
    std::string titleForState(unsigned state) const;
    void setTitle(std::string title, unsigned state);
    gfx::Color titleColorForState(unsigned state) const;
    void setTitleColor(gfx::Color color, unsigned state);
    gfx::ImagePtr imageForState(unsigned state) const;
    void setImage(gfx::ImagePtr image, unsigned state);
    gfx::ImagePtr backgroundImageForState(unsigned state) const;
    void setBackgroundImage(gfx::ImagePtr image, unsigned state);
    // The title label's font.
    const gfx::FontPtr& font() const;
    void setFont(gfx::FontPtr font);
    // The views that show the current title and image.
    const core::Ref<Label>& titleLabel() const { return titleLabel_; }
    const core::Ref<ImageView>& imageView() const { return imageView_; }
    gfx::EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(gfx::EdgeInsets insets);
    gfx::EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(gfx::EdgeInsets insets);
    gfx::EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(gfx::EdgeInsets insets);
    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return alignment_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment alignment);
    // Where the title and image go in the bounds (what layout applies).
    gfx::Rect titleRect() const;
    gfx::Rect imageRect() const;
    // The title and image shown now.
    std::string currentTitle() const { return titleForState(state()); }
    gfx::ImagePtr currentImage() const { return imageForState(state()); }

    // Key-value coding and interface files: the normal state's title, image and colour.
    std::string title() const { return titleForState(ControlStateNormal); }
    void setNormalTitle(std::string title) { setTitle(std::move(title), ControlStateNormal); }
    gfx::ImagePtr image() const { return imageForState(ControlStateNormal); }
    void setNormalImage(gfx::ImagePtr image) { setImage(std::move(image), ControlStateNormal); }
    gfx::Color titleColor() const { return titleColorForState(ControlStateNormal); }
    void setNormalTitleColor(gfx::Color color) { setTitleColor(color, ControlStateNormal); }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    // A title without its own colour follows the inherited tint.
    void tintColorDidChange() override { updateContent(); }
    void didMoveToWindow() override;

protected:
    void stateDidChange() override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    void updateContent();
    void placeContent(gfx::Rect& imageRect, gfx::Rect& titleRect) const;

    core::Ref<Label> titleLabel_;
    core::Ref<ImageView> imageView_;
    gfx::EdgeInsets contentInsets_;
    gfx::EdgeInsets titleInsets_;
    gfx::EdgeInsets imageInsets_;
    ControlContentHorizontalAlignment alignment_ = ControlContentHorizontalAlignment::Center;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, gfx::Color> titleColors_;
    std::map<unsigned, gfx::ImagePtr> images_;
    std::map<unsigned, gfx::ImagePtr> backgroundImages_;
};

}  // namespace ui
