#pragma once
// KRCreateAccountViewController: the radio's sign-up form for a news
// account: user name, password, e-mail, birth date (on a date picker),
// gender and the agreement to the terms. It checks the e-mail's form and
// that a birth date and a gender were given, asks the news service whether
// the name is free, then posts the sign-up; on success it tells the
// attribution tracker and hands the user name and password sent to its
// delegate, which logs in with them. The login screen presents it and
// dismisses it.
//
//   auto screen = KRCreateAccountViewController::initFromInstance(instance);
//   screen->setDelegate(login);
//
// The create button is enabled only while the three typed fields hold text
// and the terms are accepted, so the request never carries a refused
// agreement; a tap while the requests run sends nothing more. The date
// picker stays open while its wheels turn (by touch, keys or the mouse
// wheel), each rest taking the date, until "Ok" or a tap around its sheet;
// opening and closing it without turning it leaves the birth date unset.
// Escape is the open picker's "Annuler": it closes it and puts back the
// birth date it opened on (none stays none), whatever its wheels took.
// An error shows for 6 s (and hides at the next keystroke).

#include <optional>
#include <string>

#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/formats/Date.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"
#include "radio/screens/account/KRCreateAccountViewControllerDelegate.h"

class BCInstance;
class KRCreateAccountViewController;

class KRCreateAccountViewController : public KRBaseViewController, public ui::TextFieldDelegate {
    UI_OBJECT(KRCreateAccountViewController)
public:
    static constexpr double ErrorDisplaySeconds = 6.0;

    static core::Ref<KRCreateAccountViewController> initFromInstance(core::Ref<BCInstance> instance);
    ~KRCreateAccountViewController() override;

    std::shared_ptr<KRCreateAccountViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KRCreateAccountViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const std::optional<core::Date>& birthDate() const { return birthDate_; }
    void setBirthDate(std::optional<core::Date> date);
    bool prefersStatusBarHidden() const override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool canCreate() const;
    void updateCreateButtonState();
    // Whether the name check or the sign-up runs.
    bool isSending() const { return sending_; }
    // The sign-up form's fields as the form holds them now.
    core::Dictionary signUpFields() const;

    // Actions.
    void cancel(core::Object* sender);
    void connect(core::Object* sender);
    void createUser(core::Object* sender);
    void changeGender(core::Object* sender);
    void changeAgree(core::Object* sender);
    void changeBirthDate(core::Object* sender);
    // A turn of the picker's wheels (once it rests): the birth date, shown
    // in the three fields; the picker stays open.
    void takeBirthDate(core::Object* sender);
    // "Ok" or a tap around the picker's sheet: the date the picker shows is
    // taken (when it was turned since it opened), then the picker closes.
    void didPickBirthDate(core::Object* sender);
    // Escape (ui::EscapeAction): the open picker closes, the birth date and
    // its three fields as they were when it opened; nothing when it is closed.
    void cancelWithEscape(core::Object* sender);
    void showErrorLabel(const std::string& text);
    void hideErrorLabel();

    // ui::TextFieldDelegate
    bool shouldReturn(ui::TextField& textField) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                       const std::string& replacement) override;

    UI_OUTLET(ui::TextField, usernameTextField)
    UI_OUTLET(ui::TextField, passwordTextField)
    UI_OUTLET(ui::TextField, emailTextField)
    UI_OUTLET(ui::TextField, dayTextField)
    UI_OUTLET(ui::TextField, monthTextField)
    UI_OUTLET(ui::TextField, yearTextField)
    UI_OUTLET(ui::Button, maleButton)
    UI_OUTLET(ui::Button, femaleButton)
    UI_OUTLET(ui::Button, agreeButton)
    UI_OUTLET(ui::Button, createAccountButton)
    UI_OUTLET(ui::Button, connectButton)
    UI_OUTLET(ui::ActivityIndicatorView, activityIndicator)
    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::Label, headerLabel)
    UI_OUTLET(ui::Label, instanceNameLabel)
    UI_OUTLET(ui::ImageView, headerImageView)
    // The overlay holding the picker (out of the view tree while closed).
    UI_OUTLET(ui::View, datePickerView)
    UI_OUTLET(ui::DatePicker, birthDatePicker)
    UI_OUTLET(RIRemoteController, remoteImageController)

private:
    void stopSending(const std::string& message);

    core::Ref<BCInstance> instance_;
    std::weak_ptr<KRCreateAccountViewControllerDelegate> delegate_;
    std::optional<core::Date> birthDate_;
    core::Date pickerOpenedOn_;
    // While the picker is open: the birth date and the three fields' texts
    // it opened on, which Escape puts back.
    bool pickerOpen_ = false;
    std::optional<core::Date> birthDateBeforePicker_;
    std::string fieldsBeforePicker_[3];
    bool sending_ = false;
};
