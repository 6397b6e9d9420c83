#pragma once
// ui::SearchBar: a bar holding a search field (an inner ui::TextField with a
// magnifier on its left, reachable as searchField() and by key-value coding
// as "_searchField") and, when shown, a cancel button: a bar button item of
// the system kind "cancel" (`cancelItem()`), whose button (`cancelButton()`)
// is in the bar's view tree. The item takes the appearance defaults of bar
// button items contained in search bars when the bar first joins a window,
// and the bar's tint.
//
// The bar is its field's delegate and tells its own delegate, in its terms:
// shouldBeginEditing, didBeginEditing, shouldEndEditing, didEndEditing
// (searchBarTextDidEndEditing), shouldChangeTextInRange (a refusal keeps the
// text), textDidChange with the new text after every accepted change (typing,
// Backspace, the clear button), searchButtonClicked on Return and
// cancelButtonClicked on the cancel button. Setting `text` in code tells
// nobody. The cancel button is enabled while the field edits and disabled
// when editing ends, as the phone toolkit does. Going back by the keys
// (Key::Back: Escape, Alt+Left) taps the cancel button while it shows and
// is enabled.
//
// Look: bar tint, tint (the caret and the cancel title), translucent,
// background image and scope-bar background image (an empty image draws no
// background), placeholder.

#include <memory>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/core/View.h"

namespace ui {

class SearchBar;

// Every method is optional: the defaults allow everything.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool shouldBeginEditing(SearchBar& searchBar) { return true; }
    virtual void textDidBeginEditing(SearchBar& searchBar) {}
    virtual bool shouldEndEditing(SearchBar& searchBar) { return true; }
    virtual void textDidEndEditing(SearchBar& searchBar) {}
    virtual bool shouldChangeTextInRange(SearchBar& searchBar, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual void textDidChange(SearchBar& searchBar, const std::string& searchText) {}
    virtual void searchButtonClicked(SearchBar& searchBar) {}
    virtual void cancelButtonClicked(SearchBar& searchBar) {}
};

class SearchBar : public View {
    CORE_OBJECT(SearchBar)
public:
    SearchBar();
    explicit SearchBar(const gfx::Rect& frame);
    ~SearchBar() override;

    std::string text() const;
    void setText(std::string text);
    std::string placeholder() const;
    void setPlaceholder(std::string placeholder);

    std::optional<gfx::Color> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<gfx::Color> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { setProperty("translucent", translucent_, translucent); }
    const gfx::ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(gfx::ImagePtr image);
    const gfx::ImagePtr& scopeBarBackgroundImage() const { return scopeBarBackgroundImage_; }
    void setScopeBarBackgroundImage(gfx::ImagePtr image);

    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows) { setShowsCancelButton(shows, false); }
    void setShowsCancelButton(bool shows, bool animated);

    // The inner text field and the cancel item with its button (always
    // made; the button is in the tree only while shown).
    const core::Ref<TextField>& searchField() const { return searchField_; }
    const core::Ref<BarButtonItem>& cancelItem() const { return cancelItem_; }
    const core::Ref<Button>& cancelButton() const { return cancelButton_; }

    // Held weakly.
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    // Editing is the inner field's.
    bool becomeFirstResponder() override { return searchField_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return searchField_->resignFirstResponder(); }
    bool isFirstResponder() const { return searchField_->isFirstResponder(); }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    // Going back (Escape, Alt+Left) from its field, or from anywhere while
    // it shows, is its cancel button's tap while that button shows and is
    // enabled: the search laid over a screen is left as it was opened.
    bool pressKey(const KeyPress& press) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;
    void didMoveToWindow() override;

    // The cancel item's action.
    void cancelTapped(core::Object* sender);

protected:
    void tintColorDidChange() override;

public:
    // The inner field's delegate (internal).
    class FieldDelegate;

private:
    friend class FieldDelegate;
    void setUp();

    core::Ref<TextField> searchField_;
    core::Ref<BarButtonItem> cancelItem_;
    core::Ref<Button> cancelButton_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    bool cancelAppearanceApplied_ = false;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::optional<gfx::Color> barTintColor_;
    bool translucent_ = true;
    gfx::ImagePtr backgroundImage_;
    gfx::ImagePtr scopeBarBackgroundImage_;
    bool showsCancelButton_ = false;
};

}  // namespace ui
