#pragma once
// BCAccountForm: the base of the kit's account forms (login, reset
// password, change password) and all they share: the instance the form is
// made for, the outlets every form's interface file connects (the scroll
// view and its content view, the cancel button, the spinner, the error
// label, the labels set in the kit's face; the instance's band and logo in
// the forms that show them), the content view held to the screen's size, the scroll view's bottom inset that follows the keyboard
// (the field being edited scrolled into view), the field that takes the
// keyboard as the form appears (and again once it has appeared, when no
// field of the form has it: pushed, the form was not in the window yet as
// it was about to appear), and the error label that hides itself 3 s after
// it was last shown and at the next keystroke. Each form is a class of its
// own on it, with its fields, its request and its delegate.
//
// A form's maker calls setUp first (the keyboard's notifications are
// observed from then on); before the view loads only the notifications a
// form observes may run, and each checks isViewLoaded() once. Main thread
// only.

#include <memory>
#include <string>
#include <vector>

#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/objects/Notification.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/View.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"

class BCAccountForm : public BCBaseViewController, public ui::TextFieldDelegate {
    UI_OBJECT(BCAccountForm)
public:
    // How long the error label stays visible after it was last shown.
    static constexpr double ErrorDuration = 3.0;

    ~BCAccountForm() override;

    const core::Ref<BCInstance>& instance() const { return instance_; }

    // The content view held to the root view's size; the band in the
    // instance's colour and its logo (the placeholder until it loads; the
    // user's own feed, which has no logo, shows the first news instance's).
    void viewDidLoad() override;
    // The first field takes the keyboard (firstField), and again once the
    // form has appeared when no field of it holds the keyboard.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // The scroll view's scrollable size follows its content view.
    void viewDidLayoutSubviews() override;

    // Typing in a field hides the error label.
    bool shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                       const std::string& replacement) override;

    UI_OUTLET(ui::ScrollView, scrollView)
    UI_OUTLET(ui::View, contentView)
    UI_OUTLET(ui::Button, cancelButton)
    UI_OUTLET(ui::ActivityIndicatorView, activityIndicator)
    UI_OUTLET(ui::Label, errorLabel)
    // The instance's band and logo, in the forms that show them (the login,
    // the reset; the change of password has none).
    UI_OPTIONAL_OUTLET(ui::ImageView, headerImageView)
    UI_OPTIONAL_OUTLET(RIRemoteController, remoteImageController)
    // The labels in the kit's face (an outlet collection).
    std::vector<core::Ref<ui::Label>> allLabels() const { return allLabels_; }
    void setAllLabels(std::vector<core::Ref<ui::Label>> labels) { allLabels_ = std::move(labels); }

protected:
    BCAccountForm() = default;

    // What each form's maker does first, once the form is owned: the
    // instance kept and the keyboard's notifications observed.
    static void setUp(BCAccountForm& form, core::Ref<BCInstance> instance);
    // Observes `name` from `sender` (any sender when null) with `handler`
    // of the form, held weakly, for as long as the form lives.
    template <class Form>
    void observe(const char* name, const core::Object* sender, void (Form::*handler)(const core::Notification&)) {
        std::weak_ptr<Form> form = std::static_pointer_cast<Form>(ref());
        tokens_.push_back(core::NotificationCenter::defaultCenter().addObserver(
            name, sender, [form, handler](const core::Notification& note) {
                if (auto self = form.lock()) ((*self).*handler)(note);
            }));
    }

    // The form's text fields, in order (the one being edited is scrolled
    // into view when the keyboard shows), and the one that takes the
    // keyboard as the form appears.
    virtual std::vector<core::Ref<ui::TextField>> fields() const = 0;
    virtual const core::Ref<ui::TextField>& firstField() const = 0;

    // A request sent from the form closes the keyboard; its failure gives
    // it back. putKeyboardAway remembers the field of the form that had it
    // (none when another view had it) and resigns it; giveKeyboardBack
    // hands it to that field again, else to firstField, so that typing
    // after a refusal goes on where it was.
    void putKeyboardAway();
    void giveKeyboardBack();

    // The instance's ambient colour, else the kit's own.
    gfx::Color instanceColor() const;
    // Shows the error label (with `text` when given) until ErrorDuration
    // after the last call; hides it at once.
    void showErrorLabel(const std::string* text = nullptr);
    void hideErrorLabel();
    // The button's corner radius 3 and its title in `font` at its own size;
    // the label in `font` at its own size.
    static void roundButton(ui::Button& button, gfx::FontPtr (*font)(double size));
    static void refont(ui::Label& label, gfx::FontPtr (*font)(double size));
    // Whether the field holds at least one character.
    static bool hasText(const ui::TextField& field);

private:
    // The field that had the keyboard when the last request was sent.
    std::weak_ptr<ui::TextField> keyboardField_;
    void keyboardDidShow(const core::Notification& notification);
    void keyboardWillBeHidden(const core::Notification& notification);

    core::Ref<BCInstance> instance_;
    std::vector<core::NotificationCenter::Token> tokens_;
    std::vector<core::Ref<ui::Label>> allLabels_;
};
