/*
 * Keeps a title, title colour, image and background image per control state in maps keyed by the
 * state bit mask, and shows the ones chosen for the current state through a title label and an
 * image view it creates as subviews. Each content setter stores its value and calls updateContent,
 * which resolves the current state's title, colour and image, pushes them into the two subviews
 * and marks layout and display dirty. State changes, tint changes and moving into a window rerun
 * it. layoutSubviews takes both frames from placeContent, which titleRect and imageRect also call;
 * draw paints only the background image.
 */
#include "platform/ui/controls/Button.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/EnumNames.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

namespace {

// The first state of `state`, highlighted, disabled, selected, normal, that
// `values` holds.
template <class T>
const T* lookup(const std::map<unsigned, T>& values, unsigned state) {
    // An exact match wins first, so a value set for a combined mask such as highlighted|selected
    // is used for that state. Otherwise each single bit is tried in the fixed order highlighted,
    // disabled, selected, then the normal entry. For example, state 6 (disabled|selected) with
    // entries for 4 and 0 returns the selected entry, because disabled (2) has none.
    if (auto it = values.find(state); it != values.end()) return &it->second;
    for (unsigned single :
         {unsigned(ControlStateHighlighted), unsigned(ControlStateDisabled), unsigned(ControlStateSelected)})
        if (state & single)
            if (auto it = values.find(single); it != values.end()) return &it->second;
    if (auto it = values.find(ControlStateNormal); it != values.end()) return &it->second;
    // Neither the state nor normal has an entry: each caller supplies its own default (an empty
    // title, a null image, the tint colour).
    return nullptr;
}

}  // namespace

Button::Button() : Button(gfx::Rect{}) {}

Button::Button(const gfx::Rect& frame) : Control(frame) {
    // Both subviews start hidden; updateContent shows each one only once the current state has a
    // title or an image.
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::systemFont(15));
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateMiddle);
    titleLabel_->setHidden(true);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::Center);
    imageView_->setHidden(true);
    addSubview(imageView_);
    addSubview(titleLabel_);
}

void Button::didMoveToWindow() {
    Control::didMoveToWindow();
    // Reruns updateContent on entering a window, as tintColorDidChange does, so a title without
    // its own colour picks up the colour it now resolves to.
    updateContent();
}

void Button::stateDidChange() {
    Control::stateDidChange();
    // The base class only marks display; the subviews also need the new state's title, colour and
    // image.
    updateContent();
}

void Button::updateContent() {
    unsigned s = state();
    std::string title = titleForState(s);
    gfx::ImagePtr image = imageForState(s);
    titleLabel_->setText(title);
    titleLabel_->setHidden(title.empty());
    // A disabled button draws its title at 40% of the colour's alpha. A highlighted button with no
    // highlighted colour of its own multiplies that by a further 0.3: alpha 1, enabled and
    // highlighted gives 0.3; disabled as well gives 0.12.
    double alpha = isEnabled() ? 1 : 0.4;
    gfx::Color color = titleColorForState(s);
    // This checks titleColors_ for the single highlighted key rather than calling lookup, so a
    // colour stored only under a combined mask such as highlighted|selected does not stop the
    // dimming.
    if (isHighlighted() && titleColors_.find(ControlStateHighlighted) == titleColors_.end()) alpha *= 0.3;
    titleLabel_->setTextColor(color.withAlpha(color.alpha * alpha));
    imageView_->setImage(image);
    imageView_->setHidden(image == nullptr);
    // A new title or image can change the measured sizes, so frames are recomputed at the next
    // layout.
    setNeedsLayout();
    setNeedsDisplay();
}

// Each inset and alignment setter stores its value through setProperty under its key-value name
// and asks for layout, because placeContent reads these fields.
void Button::setContentEdgeInsets(gfx::EdgeInsets insets) {
    setProperty("contentEdgeInsets", contentInsets_, insets);
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(gfx::EdgeInsets insets) {
    setProperty("titleEdgeInsets", titleInsets_, insets);
    setNeedsLayout();
}

void Button::setImageEdgeInsets(gfx::EdgeInsets insets) {
    setProperty("imageEdgeInsets", imageInsets_, insets);
    setNeedsLayout();
}

void Button::setContentHorizontalAlignment(ControlContentHorizontalAlignment alignment) {
    setProperty("contentHorizontalAlignment", alignment_, alignment);
    setNeedsLayout();
}

void Button::placeContent(gfx::Rect& imageRect, gfx::Rect& titleRect) const {
    // Both frames come from the current state: the content area is the bounds less contentInsets_,
    // the image keeps its natural size, and the title is measured on one line with Clip.
    gfx::Rect content = bounds().inset(contentInsets_);
    gfx::ImagePtr image = currentImage();
    std::string title = currentTitle();
    gfx::Size imageSize = image ? image->size() : gfx::Size{};
    gfx::Size textSize = title.empty() ? gfx::Size{} : font()->measure(title, 0, gfx::LineBreakMode::Clip, 1);
    // The title takes what the image leaves (less its own insets).
    double textRoom = std::max(0.0, content.width() - imageSize.width - titleInsets_.left - titleInsets_.right);
    // For example, content 100 wide, an image 30 wide and title insets of 5 and 5 leave 60, so a
    // title measuring 90 gets a 60-wide frame and the label truncates it in the middle.
    textSize.width = std::min(textSize.width, textRoom);
    double total = imageSize.width + textSize.width;
    // By default the pair starts half its total width left of the centre. Left and Right pin it to
    // one edge; Fill has no branch of its own and centres.
    double x = content.midX() - total / 2;
    if (alignment_ == ControlContentHorizontalAlignment::Left)
        x = content.minX();
    else if (alignment_ == ControlContentHorizontalAlignment::Right)
        x = content.maxX() - total;
    // Insets move each part: against an edge by the inset on that side;
    // centred by half the difference of the two sides (so that {0, -w, 0, w}
    // moves a part left by w).
    auto shift = [&](const gfx::EdgeInsets& in) {
        // Every alignment centres vertically, so dy is half of top minus bottom: insets with top 4
        // and bottom 0 add 2 to the part's y.
        double dy = (in.top - in.bottom) / 2;
        double dx = alignment_ == ControlContentHorizontalAlignment::Left    ? in.left
                    : alignment_ == ControlContentHorizontalAlignment::Right ? -in.right
                                                                             : (in.left - in.right) / 2;
        return gfx::Point{dx, dy};
    };
    gfx::Point di = shift(imageInsets_), dt = shift(titleInsets_);
    // Origins are floored and the title size rounded up. The title always starts at the unshifted
    // x plus the image width, so image insets move only the image.
    imageRect = {std::floor(x + di.x), std::floor(content.midY() - imageSize.height / 2 + di.y), imageSize.width,
                 imageSize.height};
    titleRect = {std::floor(x + imageSize.width + dt.x), std::floor(content.midY() - textSize.height / 2 + dt.y),
                 std::ceil(textSize.width), std::ceil(textSize.height)};
}

// Both accessors run the full placement and discard the rect they do not return.
gfx::Rect Button::titleRect() const {
    gfx::Rect i, t;
    placeContent(i, t);
    return t;
}

gfx::Rect Button::imageRect() const {
    gfx::Rect i, t;
    placeContent(i, t);
    return i;
}

// After the base layout, the two subviews get the frames placeContent computes for the current
// state.
void Button::layoutSubviews() {
    Control::layoutSubviews();
    gfx::Rect i, t;
    placeContent(i, t);
    imageView_->setFrame(i);
    titleLabel_->setFrame(t);
}

std::string Button::titleForState(unsigned state) const {
    const std::string* t = lookup(titles_, state);
    // With no title for the state or for normal, the result is empty, and updateContent hides the
    // label.
    return t ? *t : std::string();
}

void Button::setTitle(std::string title, unsigned state) {
    // Notifications surround the store so that observers of "title" see the change. Only the entry
    // for exactly `state` is replaced; the other states' titles are kept.
    willChangeValueForKey("title");
    titles_[state] = std::move(title);
    didChangeValueForKey("title");
    updateContent();
}

gfx::Color Button::titleColorForState(unsigned state) const {
    const gfx::Color* c = lookup(titleColors_, state);
    if (c) return *c;
    // With no colour for the state or for normal, the title uses the inherited tint, or a fixed
    // default colour when no tint is set.
    return tintColor().value_or(gfx::Color{0, 0.48, 1, 1});
}

void Button::setTitleColor(gfx::Color color, unsigned state) {
    // Unlike title and image, a colour change sends no key-value notification.
    titleColors_[state] = color;
    updateContent();
}

gfx::ImagePtr Button::imageForState(unsigned state) const {
    const gfx::ImagePtr* i = lookup(images_, state);
    return i ? *i : nullptr;
}

void Button::setImage(gfx::ImagePtr image, unsigned state) {
    willChangeValueForKey("image");
    images_[state] = std::move(image);
    didChangeValueForKey("image");
    updateContent();
}

gfx::ImagePtr Button::backgroundImageForState(unsigned state) const {
    const gfx::ImagePtr* i = lookup(backgroundImages_, state);
    return i ? *i : nullptr;
}

void Button::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
    // A background image is read only by draw, so it needs a redraw and no layout or content
    // update.
    backgroundImages_[state] = std::move(image);
    setNeedsDisplay();
}

const gfx::FontPtr& Button::font() const { return titleLabel_->font(); }

void Button::setFont(gfx::FontPtr font) {
    // A null font falls back to the same 15-point system font the constructor sets.
    if (!font) font = gfx::Font::systemFont(15);
    willChangeValueForKey("font");
    titleLabel_->setFont(std::move(font));
    didChangeValueForKey("font");
    // A new font changes the title's measured size, so the content must be placed again.
    setNeedsLayout();
}

gfx::Size Button::sizeThatFits(gfx::Size size) const {
    // Ignores the offered size. The result is the title on one line beside the image, plus the
    // content insets; title and image insets are not counted. For example, a 50x18 title, a 20x20
    // image and insets of 4 on every side give 78x28.
    gfx::Size text =
        currentTitle().empty() ? gfx::Size{} : font()->measure(currentTitle(), 0, gfx::LineBreakMode::Clip, 1);
    gfx::Size image = currentImage() ? currentImage()->size() : gfx::Size{};
    return {text.width + image.width + contentInsets_.left + contentInsets_.right,
            std::max(text.height, image.height) + contentInsets_.top + contentInsets_.bottom};
}

void Button::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    // The title and image are subviews; the button draws its background.
    if (auto background = backgroundImageForState(state())) canvas.drawImage(*background, bounds());
}

void Button::describeForDump(core::Dictionary& out) const {
    // The dump records the current title and, when there is one, the current image's name from
    // nameOfImage.
    out.set("title", currentTitle());
    if (auto image = currentImage()) out.set("image", nameOfImage(image));
}

void Button::describeAccessibility(AccessibilityNode& node) const {
    Control::describeAccessibility(node);
    node.name = currentTitle();
    if (node.name.empty() && titleLabel_) node.name = titleLabel_->text();
    // A button that looks otherwise when selected (play and stop) is a
    // toggle: pressed while selected.
    bool ownSelectedLook = (imageForState(ControlStateSelected) && imageForState(ControlStateSelected) != image()) ||
                           titleForState(ControlStateSelected) != title();
    // Because lookup falls back to normal, a button with no selected title or image of its own
    // compares equal here and stays a plain button. A normal title "Play" with a selected title
    // "Stop" makes it a toggle, which reports Checked in place of the base class's Selected bit.
    if (ownSelectedLook) {
        node.role = AccessibilityRole::ToggleButton;
        node.states &= ~AccessibilityStateSelected;
        if (isSelected()) node.states |= AccessibilityStateChecked;
    }
}

}  // namespace ui

// Registers the button's key-value properties. title, image and titleColor read and write the
// normal state's values; titleLabel and imageView have getters only.
CORE_DEFINE_CLASS(ui::Button, ui::Control, [](core::ClassBuilder<ui::Button>& c) {
    using ui::Button;
    c.property("title", &Button::title, &Button::setNormalTitle);
    c.property("image", &Button::image, &Button::setNormalImage);
    c.property("titleColor", &Button::titleColor, &Button::setNormalTitleColor);
    c.property("font", &Button::font, &Button::setFont);
    c.property("contentEdgeInsets", &Button::contentEdgeInsets, &Button::setContentEdgeInsets);
    c.property("titleEdgeInsets", &Button::titleEdgeInsets, &Button::setTitleEdgeInsets);
    c.property("imageEdgeInsets", &Button::imageEdgeInsets, &Button::setImageEdgeInsets);
    c.property("titleLabel", &Button::titleLabel);
    c.property("imageView", &Button::imageView);
    // The alignment is exposed as its int value; the setter converts a name or a number through
    // enumValue.
    c.property(
        "contentHorizontalAlignment", "UIControlContentHorizontalAlignment",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const Button&>(o).contentHorizontalAlignment()));
        },
        [](core::Object& o, const core::Value& v) {
            // The table mirrors the enum's numbers: center 0, left 1, right 2, fill 3.
            static const ui::EnumNames names{{"center", 0}, {"left", 1}, {"right", 2}, {"fill", 3}};
            static_cast<Button&>(o).setContentHorizontalAlignment(
                static_cast<ui::ControlContentHorizontalAlignment>(ui::enumValue(v, names)));
        });
    // Lets interface files write the alignment as a name; an unknown name yields nullopt.
    ui::Nib::registerValueReader(
        "UIControlContentHorizontalAlignment", [](std::string_view text, const ui::Nib&) -> std::optional<core::Value> {
            static const ui::EnumNames names{{"center", 0}, {"left", 1}, {"right", 2}, {"fill", 3}};
            auto v = ui::parseEnum(text, names);
            if (!v) return std::nullopt;
            return core::Value(*v);
        });
})
