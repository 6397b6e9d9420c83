#pragma once
// A screen showing an HSFormController's table, which shrinks its own view
// while the keyboard covers its bottom (leaving 53 points on a phone for the
// keyboard's dismiss button) and gives it back its frame when the keyboard
// goes. The frame before the first shrink is recorded once per keyboard
// appearance: another show while the keyboard is up shrinks from that same
// frame, never from the already shrunken one.
#include "platform/core/objects/Class.h"
#include "libs/formsui/HSFormController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"

class HSFormViewController;

class HSFormViewControllerDelegate {
public:
    virtual ~HSFormViewControllerDelegate() = default;
    virtual void formViewControllerDidDismissKeyboard(HSFormViewController& controller) {}
};

class HSFormViewController : public ui::ViewController {
    CORE_OBJECT(HSFormViewController)

public:
    HSFormViewController();
    ~HSFormViewController() override;

    const core::Ref<HSForm>& form() const { return form_; }
    void setForm(core::Ref<HSForm> form) { form_ = std::move(form); }
    const core::Ref<HSFormController>& formController();
    void setDelegate(std::weak_ptr<HSFormViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool resizesViewFrameOnKeyboardAppearance() const { return resizes_; }
    void setResizesViewFrameOnKeyboardAppearance(bool resizes) { resizes_ = resizes; }
    const gfx::Rect& viewOriginalFrame() const { return viewOriginalFrame_; }
    using ui::ViewController::setEditing;
    // Passes the flag on to the form controller; leaving editing gives the
    // keyboard up and tells the delegate.
    void setEditing(bool editing, bool animated) override;

    void viewDidLoad() override;
    void keyboardWillShow(const core::Notification& notification);
    void keyboardWillHide(const core::Notification& notification);

private:
    core::Ref<HSForm> form_;
    core::Ref<HSFormController> formController_;
    std::weak_ptr<HSFormViewControllerDelegate> delegate_;
    gfx::Rect viewOriginalFrame_;
    bool shrunk_ = false;
    bool resizes_ = true;
    core::NotificationCenter::Token showToken_;
    core::NotificationCenter::Token hideToken_;
};
