/*
 * A search bar built from an inner text field, which has a magnifier as its left view, and a
 * cancel bar-button item whose button the bar shows on request. A private FieldDelegate is the
 * field's delegate and the target of both the field's editing-changed action and the cancel item's
 * action. It forwards each call to the bar's SearchBarDelegate, passing the bar instead of the
 * field, and answers yes when no delegate is set. The text and placeholder live in the field, and
 * the bar only announces their changes. Layout puts the field in a fixed-height strip, shortened
 * on the right by the cancel button's width while the button shows.
 */
#include "platform/ui/text/SearchBar.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Path.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

namespace {

constexpr double kBarHeight = 44;
constexpr double kFieldHeight = 28;
constexpr double kSearchBarMargin = 8;
constexpr double kCancelWidth = 60;

// The magnifier drawn on the search field's left.
class SearchIconView : public View {
    CORE_OBJECT(SearchIconView)
public:
    // The view is not interactive, so touches on the magnifier reach the field beneath it.
    SearchIconView() : View(gfx::Rect{0, 0, 26, 20}) { setUserInteractionEnabled(false); }
    void draw(gfx::Canvas& canvas, const gfx::Rect&) override {
        gfx::Color grey{0.56, 0.56, 0.58, 1};
        canvas.strokePath(gfx::Path::ellipse({8, 4, 9, 9}), grey, 1.5);
        gfx::Path handle;
        handle.moveTo({16, 12});
        handle.lineTo({20, 16});
        canvas.strokePath(handle, grey, 1.5);
    }
};

}  // namespace

// Turns the inner field's delegate calls into the bar's.
class SearchBar::FieldDelegate : public core::Object, public TextFieldDelegate {
    CORE_OBJECT(FieldDelegate)
public:
    FieldDelegate() = default;
    explicit FieldDelegate(SearchBar* bar) : bar_(bar) {}
    // Called from the bar's destructor; after that, every forwarded call below does nothing or
    // answers as if no delegate were set.
    void detach() { bar_ = nullptr; }

    bool shouldBeginEditing(TextField&) override {
        auto delegate = bar_ ? bar_->delegate() : nullptr;
        // With no bar or no delegate, editing is allowed to begin.
        return !delegate || delegate->shouldBeginEditing(*bar_);
    }
    void didBeginEditing(TextField&) override {
        if (!bar_) return;
        // The cancel item is enabled only while the field edits, and pressKey below requires it to
        // be enabled.
        bar_->cancelItem_->setEnabled(true);
        if (auto delegate = bar_->delegate()) delegate->textDidBeginEditing(*bar_);
    }
    bool shouldEndEditing(TextField&) override {
        auto delegate = bar_ ? bar_->delegate() : nullptr;
        return !delegate || delegate->shouldEndEditing(*bar_);
    }
    void didEndEditing(TextField&) override {
        if (!bar_) return;
        bar_->cancelItem_->setEnabled(false);
        if (auto delegate = bar_->delegate()) delegate->textDidEndEditing(*bar_);
    }
    bool shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& replacement) override {
        auto delegate = bar_ ? bar_->delegate() : nullptr;
        return !delegate || delegate->shouldChangeTextInRange(*bar_, range, replacement);
    }
    // The cancel item's action.
    void cancel(core::Object*) {
        if (bar_) bar_->cancelTapped(nullptr);
    }
    // The field's editing-changed action: an accepted change.
    void changed(core::Object*) {
        if (!bar_) return;
        // Holds a reference to the bar for the duration of the delegate call, so a delegate that
        // releases the bar does not leave bar_ dangling mid-call.
        auto keep = bar_->ref();
        if (auto delegate = bar_->delegate()) delegate->textDidChange(*bar_, bar_->text());
    }
    bool shouldReturn(TextField&) override {
        if (bar_)
            if (auto delegate = bar_->delegate()) delegate->searchButtonClicked(*bar_);
        // Answers true on every path, after telling the delegate (if any) that the search button
        // was clicked.
        return true;
    }

private:
    SearchBar* bar_ = nullptr;
};

// By default the bar is 320 by 44.
SearchBar::SearchBar() : SearchBar(gfx::Rect{0, 0, 320, kBarHeight}) {}

SearchBar::SearchBar(const gfx::Rect& frame) : View(frame) { setUp(); }

SearchBar::~SearchBar() {
    if (fieldDelegate_) fieldDelegate_->detach();
}

void SearchBar::setUp() {
    searchField_ = std::make_shared<TextField>();
    searchField_->setBorderStyle(TextBorderStyle::RoundedRect);
    searchField_->setFont(gfx::Font::systemFont(14));
    searchField_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    searchField_->setReturnKeyType(ReturnKeyType::Search);
    searchField_->setLeftView(std::make_shared<SearchIconView>());
    searchField_->setLeftViewMode(TextFieldViewMode::Always);
    searchField_->layer()->setCornerRadius(5);
    searchField_->setClipsToBounds(true);
    // The delegate keeps a raw pointer back to this bar, which the destructor clears through
    // detach.
    fieldDelegate_ = std::make_shared<FieldDelegate>(this);
    searchField_->setDelegate(fieldDelegate_);
    searchField_->addTarget(fieldDelegate_, "changed:", ControlEventEditingChanged);
    addSubview(searchField_);

    // The item is created here, but its button is added as a subview only by setShowsCancelButton;
    // its target is the FieldDelegate, which forwards to cancelTapped.
    cancelItem_ = BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, fieldDelegate_, "cancel:");
    cancelItem_->setEnabled(false);
    // cancelButton_ is the item's own view, so the button the bar shows and lays out is the
    // item's.
    cancelButton_ = std::dynamic_pointer_cast<Button>(cancelItem_->view());
    setNeedsLayout();
}

std::string SearchBar::text() const { return searchField_->text(); }

void SearchBar::setText(std::string text) {
    // The text is stored in the field, not in a bar property, so the key-value change is announced
    // by hand around the field's setter.
    willChangeValueForKey("text");
    searchField_->setText(std::move(text));
    didChangeValueForKey("text");
}

std::string SearchBar::placeholder() const { return searchField_->placeholder(); }

void SearchBar::setPlaceholder(std::string placeholder) {
    willChangeValueForKey("placeholder");
    searchField_->setPlaceholder(std::move(placeholder));
    didChangeValueForKey("placeholder");
}

void SearchBar::setBarTintColor(std::optional<gfx::Color> color) {
    setProperty("barTintColor", barTintColor_, color);
    setNeedsDisplay();
}

void SearchBar::setBackgroundImage(gfx::ImagePtr image) {
    setProperty("backgroundImage", backgroundImage_, std::move(image));
    setNeedsDisplay();
}

void SearchBar::setScopeBarBackgroundImage(gfx::ImagePtr image) {
    // The image is only stored; draw never reads it, so no redisplay is requested.
    setProperty("scopeBarBackgroundImage", scopeBarBackgroundImage_, std::move(image));
}

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
    setProperty("showsCancelButton", showsCancelButton_, shows);
    // Adding the button only when it is not yet a subview keeps repeated calls from re-adding it.
    if (shows && cancelButton_->superview() != this) {
        addSubview(cancelButton_);
    } else if (!shows) {
        cancelButton_->removeFromSuperview();
    }
    setNeedsLayout();
    // When animated, the pending layout runs inside a 0.25-second animation, so the field's width
    // change is animated.
    if (animated) View::animate(0.25, [this] { layoutIfNeeded(); });
}

void SearchBar::cancelTapped(core::Object*) {
    // The same keep-alive as in FieldDelegate::changed.
    auto keep = ref();
    if (auto delegate = delegate_.lock()) delegate->cancelButtonClicked(*this);
}

bool SearchBar::pressKey(const KeyPress& press) {
    // The Back key cancels only when the cancel button is meant to show, is in the bar, and is
    // enabled (which the field's begin and end of editing switch); otherwise the key is answered
    // false and left for others.
    if (press.key != Key::Back || !showsCancelButton_ || cancelButton_->superview() != this ||
        !cancelButton_->isEnabled())
        return false;
    cancelTapped(nullptr);
    return true;
}

// The height is always 44; a width of zero or less becomes 320.
gfx::Size SearchBar::sizeThatFits(gfx::Size size) const { return {size.width > 0 ? size.width : 320, kBarHeight}; }

void SearchBar::layoutSubviews() {
    gfx::Rect b = bounds();
    double right = b.maxX() - kSearchBarMargin;
    if (showsCancelButton_) {
        // Wide enough for its title in the face the appearance gave it.
        double width = std::max(kCancelWidth, std::ceil(cancelButton_->sizeThatFits({}).width) + kSearchBarMargin);
        cancelButton_->setFrame({b.maxX() - width, b.minY(), width, b.height()});
        right = b.maxX() - width;
    }
    // In a 320 by 44 bar with a 60-point cancel button, the field sits at x 8, y 8, and is 252
    // wide (260 − 0 − 8) and 28 high; without the button it is 304 wide. A bar shorter than 28
    // squeezes the field to the bar's height, and the width never goes below zero.
    searchField_->setFrame({b.minX() + kSearchBarMargin, b.minY() + std::max(0.0, (b.height() - kFieldHeight) / 2),
                            std::max(0.0, right - b.minX() - kSearchBarMargin), std::min(kFieldHeight, b.height())});
}

void SearchBar::didMoveToWindow() {
    View::didMoveToWindow();
    // Appearance is applied to the cancel item only the first time the bar enters a window; later
    // moves leave the item as it is.
    if (window() == nullptr || cancelAppearanceApplied_) return;
    cancelAppearanceApplied_ = true;
    Appearance::applyTo(*cancelItem_, this);
}

// The cancel item follows the bar's tint.
void SearchBar::tintColorDidChange() { cancelItem_->setTintColor(tintColor()); }

void SearchBar::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Rect b = bounds();
    if (backgroundImage_) {
        // An empty image draws nothing: the bar is see-through then.
        if (!backgroundImage_->size().isEmpty()) canvas.drawImage(*backgroundImage_, b);
        return;
    }
    gfx::Color background = barTintColor_.value_or(gfx::Color{0.79, 0.79, 0.81, 1});
    // A translucent bar uses 90% of the colour's alpha.
    if (translucent_) background.alpha *= 0.9;
    canvas.fillRect(b, background);
}

void SearchBar::describeForDump(core::Dictionary& out) const {
    out.set("text", text());
    // The placeholder is dumped only when it is not empty.
    if (!placeholder().empty()) out.set("placeholder", placeholder());
}

void SearchBar::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::Group;
    node.name = "Recherche";
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::SearchIconView, ui::View)

CORE_DEFINE_CLASS(ui::SearchBar::FieldDelegate, core::Object, [](core::ClassBuilder<ui::SearchBar::FieldDelegate>& c) {
    ui::registerAction(c, "changed:", &ui::SearchBar::FieldDelegate::changed);
    ui::registerAction(c, "cancel:", &ui::SearchBar::FieldDelegate::cancel);
})

CORE_DEFINE_CLASS(ui::SearchBar, ui::View, [](core::ClassBuilder<ui::SearchBar>& c) {
    using ui::SearchBar;
    c.property("text", &SearchBar::text, &SearchBar::setText);
    c.property("placeholder", &SearchBar::placeholder, &SearchBar::setPlaceholder);
    c.property("barTintColor", &SearchBar::barTintColor, &SearchBar::setBarTintColor);
    c.property("translucent", &SearchBar::isTranslucent, &SearchBar::setTranslucent);
    c.property("backgroundImage", &SearchBar::backgroundImage, &SearchBar::setBackgroundImage);
    c.property("scopeBarBackgroundImage", &SearchBar::scopeBarBackgroundImage, &SearchBar::setScopeBarBackgroundImage);
    // The cast picks the one-argument overload of the setter for the property.
    c.property("showsCancelButton", &SearchBar::showsCancelButton,
               static_cast<void (SearchBar::*)(bool)>(&SearchBar::setShowsCancelButton));
    c.property("searchField", &SearchBar::searchField);
    // The key under which screens reach the inner field.
    c.property("_searchField", &SearchBar::searchField);
    c.property("cancelButton", &SearchBar::cancelButton);
    c.property("cancelItem", &SearchBar::cancelItem);
    c.property(
        "delegate", "id",
        [](const core::Object& o) {
            return core::Value(std::dynamic_pointer_cast<core::Object>(static_cast<const SearchBar&>(o).delegate()));
        },
        [](core::Object& o, const core::Value& v) {
            // A value that is not a SearchBarDelegate sets a null delegate.
            static_cast<SearchBar&>(o).setDelegate(
                std::dynamic_pointer_cast<ui::SearchBarDelegate>(v.objectAs<core::Object>()));
        });
    // The "searchBar" element in interface files creates this class.
    ui::Nib::registerElement("searchBar", "ui::SearchBar");
})
