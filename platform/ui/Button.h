#pragma once
// ui::Button: a plain button: a title (and an image) per state, drawn
// centred; taps send its actions (see Control). The fuller button comes with
// the controls.

#include <map>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/Control.h"

namespace ui {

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
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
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
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;

private:
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, gfx::Color> titleColors_;
    std::map<unsigned, gfx::ImagePtr> images_;
    std::map<unsigned, gfx::ImagePtr> backgroundImages_;
    gfx::FontPtr font_;
};

}  // namespace ui
