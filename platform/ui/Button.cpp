/*
 * Keeps a button's title, title colour, image and background image in per-state maps, and reads
 * each back through one shared fallback lookup so that an unset state shows a related one. Setters
 * store into a map and ask for a redraw; the title and image setters also notify observers under
 * their property keys. draw and sizeThatFits measure the title with font_, which the constructor
 * and setFont keep non-null. Interface files and key-value coding reach only the normal state,
 * through the properties registered at the end.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/ValueConversions.h"

namespace ui {

namespace {

// The first state of `state`, highlighted, disabled, selected, normal, that
// `values` holds.
template <class T>
const T* lookup(const std::map<unsigned, T>& values, unsigned state) {
    // An exact entry wins; for state Highlighted|Selected with no entry of its own, the
    // highlighted entry is tried before the selected one, and then the normal one.
    if (auto it = values.find(state); it != values.end()) return &it->second;
    for (unsigned single : {unsigned(ControlStateHighlighted), unsigned(ControlStateDisabled), unsigned(ControlStateSelected)})
        if (state & single)
            if (auto it = values.find(single); it != values.end()) return &it->second;
    if (auto it = values.find(ControlStateNormal); it != values.end()) return &it->second;
    return nullptr;
}

}  // namespace

Button::Button() : Button(gfx::Rect{}) {}

Button::Button(const gfx::Rect& frame) : Control(frame), font_(gfx::Font::systemFont(15)) {}

std::string Button::titleForState(unsigned state) const {
    const std::string* t = lookup(titles_, state);
    return t ? *t : std::string();
}

void Button::setTitle(std::string title, unsigned state) {
    // Observers hear of "title" whichever state changes, not only the normal state that the
    // property reads.
    willChangeValueForKey("title");
    titles_[state] = std::move(title);
    didChangeValueForKey("title");
    setNeedsDisplay();
}

gfx::Color Button::titleColorForState(unsigned state) const {
    const gfx::Color* c = lookup(titleColors_, state);
    if (c) return *c;
    // With no colour stored for the state or for normal, the view's tint colour is used, and a
    // fixed default colour when there is no tint.
    return tintColor().value_or(gfx::Color{0, 0.48, 1, 1});
}

void Button::setTitleColor(gfx::Color color, unsigned state) {
    titleColors_[state] = color;
    setNeedsDisplay();
}

gfx::ImagePtr Button::imageForState(unsigned state) const {
    const gfx::ImagePtr* i = lookup(images_, state);
    return i ? *i : nullptr;
}

void Button::setImage(gfx::ImagePtr image, unsigned state) {
    willChangeValueForKey("image");
    images_[state] = std::move(image);
    didChangeValueForKey("image");
    setNeedsDisplay();
}

gfx::ImagePtr Button::backgroundImageForState(unsigned state) const {
    const gfx::ImagePtr* i = lookup(backgroundImages_, state);
    return i ? *i : nullptr;
}

void Button::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
    backgroundImages_[state] = std::move(image);
    setNeedsDisplay();
}

void Button::setFont(gfx::FontPtr font) {
    // A null font becomes the default system font, so font_ never holds null and draw and
    // sizeThatFits can dereference it.
    if (!font) font = gfx::Font::systemFont(15);
    setProperty("font", font_, std::move(font));
    setNeedsDisplay();
}

gfx::Size Button::sizeThatFits(gfx::Size size) const {
    gfx::Size text = currentTitle().empty() ? gfx::Size{} : font_->measure(currentTitle(), 0, gfx::LineBreakMode::Clip, 1);
    gfx::Size image = currentImage() ? currentImage()->size() : gfx::Size{};
    // The size argument is ignored and image and title sit side by side: a 20x20 image with a
    // 60x18 title gives 80x20.
    return {text.width + image.width, std::max(text.height, image.height)};
}

void Button::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Rect b = bounds();
    unsigned s = state();
    if (auto background = backgroundImageForState(s)) canvas.drawImage(*background, b);
    gfx::ImagePtr image = imageForState(s);
    std::string title = titleForState(s);
    gfx::Size textSize = title.empty() ? gfx::Size{} : font_->measure(title, 0, gfx::LineBreakMode::Clip, 1);
    gfx::Size imageSize = image ? image->size() : gfx::Size{};
    // Image then title, centred together.
    double total = imageSize.width + std::min(textSize.width, b.width() - imageSize.width);
    double x = b.midX() - total / 2;
    if (image) {
        canvas.drawImage(*image, {std::floor(x), std::floor(b.midY() - imageSize.height / 2), imageSize.width, imageSize.height});
        x += imageSize.width;
    }
    if (!title.empty()) {
        double alpha = isEnabled() ? 1 : 0.4;
        gfx::Color color = titleColorForState(s);
        // Only a colour stored for exactly the highlighted state counts here; otherwise a
        // highlighted title is dimmed to 0.3 of its alpha, and to 0.12 when also disabled.
        if (isHighlighted() && titleColors_.find(ControlStateHighlighted) == titleColors_.end()) alpha *= 0.3;
        gfx::Rect textRect{std::floor(x), std::floor(b.midY() - textSize.height / 2), b.maxX() - x, textSize.height};
        canvas.drawText(title, textRect, *font_, color.withAlpha(color.alpha * alpha), gfx::TextAlignment::Left,
                        gfx::LineBreakMode::TruncateTail, 1);
    }
}

void Button::describeForDump(core::Dictionary& out) const {
    out.set("title", currentTitle());
    if (auto image = currentImage()) out.set("image", nameOfImage(image));
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Button, ui::Control, [](core::ClassBuilder<ui::Button>& c) {
    using ui::Button;
    c.property("title", &Button::title, &Button::setNormalTitle);
    c.property("image", &Button::image, &Button::setNormalImage);
    c.property("titleColor", &Button::titleColor, &Button::setNormalTitleColor);
    c.property("font", &Button::font, &Button::setFont);
})
