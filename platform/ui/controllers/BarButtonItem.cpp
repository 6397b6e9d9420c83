/*
 * Builds bar button items and keeps the button that shows each one in step with its settings. Each
 * setter stores its change and calls updateButton. That call does nothing until view() has made
 * the button; once it exists, the call rewrites the button's font, tint, colours, background
 * images, title, image, enabled state and width. A tap on the button reaches sendAction through a
 * weak reference. The action goes to the weakly held target, or along the responder chain when no
 * target was set.
 */
#include "platform/ui/controllers/BarButtonItem.h"

#include "platform/ui/core/Application.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

namespace {

// The two space items get an empty title, so their button shows no text.
std::string systemItemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done:
            return "Ok";
        case BarButtonSystemItem::Cancel:
            return "Annuler";
        case BarButtonSystemItem::Edit:
            return "Modifier";
        case BarButtonSystemItem::Save:
            return "Enregistrer";
        case BarButtonSystemItem::Add:
            return "+";
        case BarButtonSystemItem::Action:
            return "\u2191";
        case BarButtonSystemItem::Refresh:
            return "\u21BB";
        case BarButtonSystemItem::FlexibleSpace:
        case BarButtonSystemItem::FixedSpace:
            break;
    }
    return {};
}

}  // namespace

BarButtonItem::BarButtonItem() = default;

BarButtonItem::~BarButtonItem() = default;

core::Ref<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style,
                                                  const core::Ref<core::Object>& target, std::string action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->setTarget(target);
    item->action_ = std::move(action);
    Appearance::applyTo(*item, nullptr);
    return item;
}

core::Ref<BarButtonItem> BarButtonItem::withImage(gfx::ImagePtr image, BarButtonItemStyle style,
                                                  const core::Ref<core::Object>& target, std::string action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->setTarget(target);
    item->action_ = std::move(action);
    Appearance::applyTo(*item, nullptr);
    return item;
}

core::Ref<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem system,
                                                       const core::Ref<core::Object>& target, std::string action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem_ = system;
    item->title_ = systemItemTitle(system);
    // Only Done gets the Done style, which updateButton turns into a bold font when no NSFont
    // attribute is set.
    item->style_ = system == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Plain;
    item->setTarget(target);
    item->action_ = std::move(action);
    Appearance::applyTo(*item, nullptr);
    return item;
}

// A custom-view item has no target or action. view() returns the given view, and no button is ever
// made for it.
core::Ref<BarButtonItem> BarButtonItem::withCustomView(core::Ref<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    Appearance::applyTo(*item, nullptr);
    return item;
}

void BarButtonItem::setTitle(std::string title) {
    setProperty("title", title_, std::move(title));
    updateButton();
}

void BarButtonItem::setImage(gfx::ImagePtr image) {
    setProperty("image", image_, std::move(image));
    updateButton();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
    setProperty("style", style_, style);
    updateButton();
}

void BarButtonItem::setCustomView(core::Ref<View> view) { setProperty("customView", customView_, std::move(view)); }

void BarButtonItem::setEnabled(bool enabled) {
    setProperty("enabled", enabled_, enabled);
    // Enabling also reaches a custom view that is a Control, because updateButton only touches the
    // made button.
    if (auto* control = dynamic_cast<Control*>(customView_.get())) control->setEnabled(enabled);
    updateButton();
}

void BarButtonItem::setTintColor(std::optional<gfx::Color> color) {
    setProperty("tintColor", tintColor_, color);
    updateButton();
}

void BarButtonItem::setWidth(double width) {
    setProperty("width", width_, width);
    updateButton();
}

core::Dictionary BarButtonItem::titleTextAttributesForState(unsigned state) const {
    auto it = titleAttributes_.find(state);
    // Falls back from the exact state to the normal state, then to an empty dictionary. With only
    // normal attributes set, the highlighted state gets those.
    if (it == titleAttributes_.end()) it = titleAttributes_.find(ControlStateNormal);
    return it == titleAttributes_.end() ? core::Dictionary{} : it->second;
}

void BarButtonItem::setTitleTextAttributes(core::Dictionary attributes, unsigned state) {
    titleAttributes_[state] = std::move(attributes);
    updateButton();
}

gfx::ImagePtr BarButtonItem::backgroundImageForState(unsigned state) const {
    auto it = backgroundImages_.find(state);
    if (it == backgroundImages_.end()) it = backgroundImages_.find(ControlStateNormal);
    return it == backgroundImages_.end() ? nullptr : it->second;
}

void BarButtonItem::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
    backgroundImages_[state] = std::move(image);
    updateButton();
}

void BarButtonItem::setTarget(const core::Ref<core::Object>& target) {
    target_ = target;
    // hasTarget_ tells "no target given", where the action goes along the chain, from "target
    // since destroyed", where sendAction sends nothing.
    hasTarget_ = target != nullptr;
}

bool BarButtonItem::sendAction() {
    if (!enabled_ || action_.empty()) return false;
    // Keeps the item alive while the action runs, in case the handler drops the last reference to
    // it.
    auto keep = ref();
    if (hasTarget_) {
        auto target = target_.lock();
        if (!target) return false;  // the target is gone
        return Application::sharedApplication()->sendAction(action_, target.get(), this);
    }
    return Application::sharedApplication()->sendAction(action_, nullptr, this);
}

View* BarButtonItem::existingView() const { return customView_ ? customView_.get() : button_.get(); }

core::Ref<View> BarButtonItem::view() {
    if (customView_) return customView_;
    if (!button_) {
        button_ = std::make_shared<Button>();
        // The handler captures the item weakly. The item owns the button and the button owns the
        // handler, so a strong capture would keep the item alive forever.
        std::weak_ptr<BarButtonItem> weak = std::static_pointer_cast<BarButtonItem>(ref());
        button_->addHandler(ControlEventTouchUpInside, [weak](Control&) {
            if (auto item = weak.lock()) item->sendAction();
        });
        // This first update applies every setting made before the button existed.
        updateButton();
    }
    return button_;
}

void BarButtonItem::updateButton() {
    if (!button_) return;
    auto normal = titleTextAttributesForState(ControlStateNormal);
    gfx::FontPtr font = core::ValueConversion<gfx::FontPtr>::from(normal["NSFont"]);
    // Without an NSFont attribute, Done items get a bold 17-point system font and other styles a
    // regular one.
    if (!font) font = style_ == BarButtonItemStyle::Done ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(17);
    button_->setFont(font);
    // Without its own tint or title colour, the item follows the bar's tint
    // (the button's inherited tint), blue by default.
    button_->setTintColor(tintColor_);
    // A state without its own values takes the normal state's. A title colour is set only when
    // NSColor parses; otherwise the button keeps its inherited tint.
    for (unsigned state : {static_cast<unsigned>(ControlStateNormal), static_cast<unsigned>(ControlStateHighlighted),
                           static_cast<unsigned>(ControlStateDisabled)}) {
        if (auto c = parseColor(titleTextAttributesForState(state)["NSColor"].stringOr("")))
            button_->setTitleColor(*c, state);
        button_->setBackgroundImage(backgroundImageForState(state), state);
    }
    // An image replaces the title, so the button's title is cleared while an image is set.
    button_->setTitle(image_ ? std::string() : title_, ControlStateNormal);
    button_->setImage(image_, ControlStateNormal);
    button_->setEnabled(enabled_);
    gfx::Size size = button_->sizeThatFits({});
    // An explicit width wins. Otherwise the width is the fitted width plus 8, at least 30: a
    // 40-point title gives 48, and a 12-point icon gives 30. The height is always 44 and the
    // origin is kept.
    double w = width_ > 0 ? width_ : std::max(size.width + 8, 30.0);
    gfx::Rect f = button_->frame();
    button_->setFrame({f.origin, {w, 44}});
}

}  // namespace ui

// titleTextAttributes reads and writes only the normal state. A value that is not a dictionary
// clears it.
CORE_DEFINE_CLASS(ui::BarButtonItem, core::Object, [](core::ClassBuilder<ui::BarButtonItem>& c) {
    using ui::BarButtonItem;
    c.property("title", &BarButtonItem::title, &BarButtonItem::setTitle);
    c.property("image", &BarButtonItem::image, &BarButtonItem::setImage);
    c.property("enabled", &BarButtonItem::isEnabled, &BarButtonItem::setEnabled);
    c.property("tintColor", &BarButtonItem::tintColor, &BarButtonItem::setTintColor);
    c.property("width", &BarButtonItem::width, &BarButtonItem::setWidth);
    c.property("tag", &BarButtonItem::tag, &BarButtonItem::setTag);
    c.property(
        "titleTextAttributes", "NSDictionary",
        [](const core::Object& o) {
            return core::Value(
                static_cast<const BarButtonItem&>(o).titleTextAttributesForState(ui::ControlStateNormal));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<BarButtonItem&>(o).setTitleTextAttributes(
                v.isDictionary() ? v.dictionary() : core::Dictionary{}, ui::ControlStateNormal);
        });
})
