/*
 * Both hooks default to doing nothing, so a delegate overrides only what it uses;
 * answersDidTapProfileButton stays false unless overridden.
 */
#pragma once
// What BCProfileHeaderViewController tells its delegate.

namespace ui {
class Button;
}  // namespace ui

class BCProfileHeaderViewController;

class BCProfileHeaderViewControllerDelegate {
public:
    virtual ~BCProfileHeaderViewControllerDelegate() = default;
    virtual bool answersDidTapProfileButton() const { return false; }
    virtual void didTapProfileButton(BCProfileHeaderViewController&, ui::Button* button) {}
};
