/*
 * Drives the sign-up form: viewDidLoad styles the outlets and wires the three typed fields so each
 * edit re-runs updateCreateButtonState, the birth-date actions open the picker overlay, take its
 * dates through setBirthDate and close it, and createUser validates the form before chaining the
 * name check and the account creation on the shared news client. sending_ is the shared state: it
 * keeps the button disabled and further taps inert until stopSending clears it. Errors hide after
 * ErrorDisplaySeconds through a delayed request named "hideErrorLabel", which each show, each hide
 * and the destructor cancel first.
 */
#include "radio/screens/account/KRCreateAccountViewController.h"

#include <ctime>

#include "news/services/model/BCInstance.h"
#include "news/services/service/BCClient.h"
#include "news/services/service/BCServiceRefusal.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/screens/account/KRAttributionTracker.h"
#include "radio/screens/base/KREmail.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/base/KRLocalized.h"

// Binds the action names the form's controls send to these methods; Escape goes to
// cancelWithEscape, which does nothing while the picker is closed.
CORE_DEFINE_CLASS(KRCreateAccountViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRCreateAccountViewController>& c) {
                      using C = KRCreateAccountViewController;
                      ui::registerAction(c, "cancel:", &C::cancel);
                      ui::registerAction(c, "connect:", &C::connect);
                      ui::registerAction(c, "createUser:", &C::createUser);
                      ui::registerAction(c, "changeGender:", &C::changeGender);
                      ui::registerAction(c, "changeAgree:", &C::changeAgree);
                      ui::registerAction(c, "changeBirthDate:", &C::changeBirthDate);
                      ui::registerAction(c, "takeBirthDate:", &C::takeBirthDate);
                      ui::registerAction(c, "didPickBirthDate:", &C::didPickBirthDate);
                      ui::registerAction(c, ui::EscapeAction, &C::cancelWithEscape);
                  })

namespace {
// Splits a date into calendar fields in the local time zone, so the day, month and year shown are
// the reader's local ones.
std::tm localParts(const core::Date& date) {
    std::time_t seconds = static_cast<std::time_t>(date.secondsSince1970);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

// Pads to two digits: 5 gives "05", 12 gives "12"; the buffer holds any int.
std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}
}  // namespace

// The instance may be null, in which case viewDidLoad uses black and sets no name; the delegate is
// set apart, with setDelegate.
core::Ref<KRCreateAccountViewController> KRCreateAccountViewController::initFromInstance(
    core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<KRCreateAccountViewController>();
    screen->instance_ = std::move(instance);
    return screen;
}

// Drops any pending hideErrorLabel so no delayed call reaches a destroyed screen.
KRCreateAccountViewController::~KRCreateAccountViewController() {
    core::RunLoop::main().cancelPreviousPerformRequests(*this);
}

void KRCreateAccountViewController::setBirthDate(std::optional<core::Date> date) {
    // Setting the same instant again changes nothing; clearing the date leaves the three fields'
    // texts as they are.
    if (date && birthDate_ && date->secondsSince1970 == birthDate_->secondsSince1970) return;
    birthDate_ = date;
    if (!date) return;
    // Example: a local date of 5 March 1990 gives tm_mday 5, tm_mon 2 and tm_year 90, so the
    // fields read "05", "03" and "1990".
    std::tm parts = localParts(*date);
    if (auto f = dayTextField()) f->setText(twoDigits(parts.tm_mday));
    if (auto f = monthTextField()) f->setText(twoDigits(parts.tm_mon + 1));
    if (auto f = yearTextField()) f->setText(std::to_string(parts.tm_year + 1900));
}

void KRCreateAccountViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
    std::string name = instance_ ? instance_->name() : std::string();
    if (auto label = instanceNameLabel(); label && !name.empty()) {
        // The label gets the localized format with the application's display name in place of its
        // first "%@"; the instance's name only decides whether the label is set at all.
        std::string format = localized("à %@");
        if (auto at = format.find("%@"); at != std::string::npos)
            format.replace(at, 2, core::Bundle::applicationDisplayName());
        label->setText(format);
    }
    // The instance's ambient colour, or black without one, tints the header, both labels, the
    // create button and the selected choices.
    gfx::Color colour = instance_ ? instance_->systemAmbientColor().value_or(gfx::Color::black()) : gfx::Color::black();
    if (auto image = headerImageView()) image->setBackgroundColor(colour);
    for (const auto& label : {headerLabel(), instanceNameLabel()}) {
        if (!label) continue;
        // Only the face changes: the point size is kept, 15 when the label has no font.
        label->setFont(kr_bookFontWith(label->font() ? label->font()->pointSize() : 15));
        label->setTextColor(colour);
    }
    if (auto imageView = remoteImageController_->imageView())
        imageView->setImage(ui::imageNamed("img_logo", core::Bundle::mainBundle()));
    if (instance_)
        if (auto url = instance_->mediaURL()) remoteImageController_->setUrl(url);
    if (auto create = createAccountButton()) {
        create->setBackgroundColor(colour);
        create->layer()->setCornerRadius(3.0);
    }
    if (auto button = connectButton()) {
        button->layer()->setCornerRadius(3.0);
        button->layer()->setBorderWidth(1.0);
        button->layer()->setBorderColor(gfx::Color::white());
    }
    auto self = std::static_pointer_cast<KRCreateAccountViewController>(shared_from_this());
    // Each typed field re-checks the create button at every edit; the handler holds the screen
    // weakly so the field it belongs to does not keep the screen alive.
    for (const auto& field : {usernameTextField(), passwordTextField(), emailTextField()}) {
        if (!field) continue;
        field->setDelegate(self);
        std::weak_ptr<KRCreateAccountViewController> weak = self;
        field->addHandler(ui::ControlEventEditingChanged, [weak](ui::Control&) {
            if (auto screen = weak.lock()) screen->updateCreateButtonState();
        });
    }
    for (const auto& field : {dayTextField(), monthTextField(), yearTextField()}) {
        if (!field) continue;
        field->layer()->setBorderWidth(0.5);
        field->layer()->setBorderColor(gfx::Color::fromRGB255(0xDF, 0xDF, 0xDF));
    }
    // The choices show their state: grey, or the site's colour once chosen.
    for (const auto& button : {maleButton(), femaleButton(), agreeButton()}) {
        if (!button) continue;
        button->setTitleColor(gfx::Color::fromRGB255(153, 153, 153), ui::ControlStateNormal);
        button->setTitleColor(colour, ui::ControlStateSelected);
    }
    if (auto agree = agreeButton()) {
        // Once the normal title carries the empty box, title() starts with it, so substr drops
        // those bytes before the checked box is put on the selected title.
        agree->setTitle("\u2610 " + agree->title(), ui::ControlStateNormal);
        agree->setTitle("\u2611 " + agree->title().substr(std::string("\u2610 ").size()), ui::ControlStateSelected);
    }
    if (auto label = errorLabel()) label->setHidden(true);
    // The button starts disabled until the fields are filled and the terms accepted.
    updateCreateButtonState();
}

void KRCreateAccountViewController::viewWillAppear(bool animated) {
    ui::Application::sharedApplication()->setStatusBarHidden(true, animated);
    KRBaseViewController::viewWillAppear(animated);
    // Focus goes to the first empty one of the three typed fields, and to none when all hold text.
    for (const auto& field : {usernameTextField(), passwordTextField(), emailTextField()}) {
        if (field && field->text().empty()) {
            field->becomeFirstResponder();
            break;
        }
    }
}

void KRCreateAccountViewController::viewWillDisappear(bool animated) {
    ui::Application::sharedApplication()->setStatusBarHidden(false, animated);
    KRBaseViewController::viewWillDisappear(animated);
}

// A missing outlet counts as unfilled, so a true result also means the three typed fields exist,
// which createUser relies on when it reads them without checks.
bool KRCreateAccountViewController::canCreate() const {
    for (const auto& field : {usernameTextField(), passwordTextField(), emailTextField()})
        if (!field || field->text().empty()) return false;
    auto agree = agreeButton();
    return agree && agree->isSelected();
}

void KRCreateAccountViewController::updateCreateButtonState() {
    // Stays disabled while a request runs, whatever the form holds.
    if (auto create = createAccountButton()) create->setEnabled(canCreate() && !sending_);
}

// Missing outlets give empty strings. Gender is "M" unless the female button is selected, so
// neither chosen also reads "M"; createUser refuses that case before anything is sent.
core::Dictionary KRCreateAccountViewController::signUpFields() const {
    auto text = [](const core::Ref<ui::TextField>& f) { return f ? f->text() : std::string(); };
    auto female = femaleButton();
    auto agree = agreeButton();
    return core::Dictionary{
        {"insc_login", text(usernameTextField())},
        {"insc_email", text(emailTextField())},
        {"insc_pass", text(passwordTextField())},
        {"insc_sexe", std::string(female && female->isSelected() ? "F" : "M")},
        {"insc_jour", text(dayTextField())},
        {"insc_mois", text(monthTextField())},
        {"insc_an", text(yearTextField())},
        {"_o_agree", std::string(agree && agree->isSelected() ? "TRUE" : "FALSE")},
    };
}

void KRCreateAccountViewController::cancel(core::Object*) {
    if (auto d = delegate()) d->createAccountControllerDidCancel(*this);
}

void KRCreateAccountViewController::connect(core::Object*) {
    if (auto d = delegate()) d->createAccountControllerDidCancel(*this);
}

// The sender is selected and the other button cleared; a sender that is neither clears both.
void KRCreateAccountViewController::changeGender(core::Object* sender) {
    if (auto female = femaleButton()) female->setSelected(sender == female.get());
    if (auto male = maleButton()) male->setSelected(sender == male.get());
}

void KRCreateAccountViewController::changeAgree(core::Object*) {
    if (auto agree = agreeButton()) agree->setSelected(!agree->isSelected());
    updateCreateButtonState();
}

void KRCreateAccountViewController::changeBirthDate(core::Object*) {
    // Ends editing first so the keyboard gives way to the picker.
    view()->endEditing(true);
    // The picker opens on the birth date, or today; only a choice sets it.
    core::Date now = core::Date::now();
    birthDatePicker_->setMaximumDate(now);
    birthDatePicker_->setDate(birthDate_.value_or(now));
    // The state saved here is what didPickBirthDate compares against and what cancelWithEscape
    // puts back.
    pickerOpenedOn_ = birthDatePicker_->date();
    pickerOpen_ = true;
    birthDateBeforePicker_ = birthDate_;
    // Index 0 is the day, 1 the month, 2 the year, the order cancelWithEscape reads them back in.
    for (int i = 0; const auto& field : {dayTextField(), monthTextField(), yearTextField()})
        fieldsBeforePicker_[i++] = field ? field->text() : std::string();
    // An overlay still shown is taken out first so it is never added twice.
    if (datePickerView_->superview()) datePickerView_->removeFromSuperview();
    // It starts transparent and fills the view, then fades in over 0.3 s.
    datePickerView_->setAlpha(0);
    datePickerView_->setFrame(view()->bounds());
    datePickerView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(datePickerView_);
    // The keys turn its wheels at once (the year first), the mouse wheel too.
    birthDatePicker_->becomeFirstResponder();
    auto overlay = datePickerView_;
    ui::View::animate(0.3, [overlay] { overlay->setAlpha(1.0); });
}

// Runs at each rest of the wheels; setBirthDate ignores a rest on the date already taken.
void KRCreateAccountViewController::takeBirthDate(core::Object*) {
    // A wheel that rests after the picker closed takes nothing.
    if (pickerOpen_) setBirthDate(birthDatePicker_->date());
}

// Example: opened with no birth date, the picker shows today and pickerOpenedOn_ is today; closed
// around its sheet without a turn, the dates match and the birth date stays unset.
void KRCreateAccountViewController::didPickBirthDate(core::Object* sender) {
    // Read before anything changes: with the overlay out of the view tree, only a call sent by the
    // picker itself takes a date, and nothing is animated.
    bool open = datePickerView_->superview() != nullptr;
    // Cleared first so a wheel resting during the fade-out takes nothing.
    pickerOpen_ = false;
    // The date the picker shows is the one taken, even when its wheel has
    // not rested yet; a picker never turned takes none.
    if (sender == birthDatePicker_.get() || (open && birthDatePicker_->date() != pickerOpenedOn_))
        setBirthDate(birthDatePicker_->date());
    if (!open) return;
    auto overlay = datePickerView_;
    // Fades out over 0.3 s and leaves the view tree only once the fade ends.
    ui::View::animate(
        0.3, [overlay] { overlay->setAlpha(0); }, [overlay](bool) { overlay->removeFromSuperview(); });
}

// Does nothing while the picker is closed, so Escape elsewhere is left alone.
void KRCreateAccountViewController::cancelWithEscape(core::Object*) {
    if (!pickerOpen_) return;
    pickerOpen_ = false;
    // Assigned directly, not through setBirthDate, so none stays none and the fields get their
    // saved texts back instead of ones derived from a date.
    birthDate_ = birthDateBeforePicker_;
    // The index advances even for a missing field, keeping each saved text with its own field.
    for (int i = 0; const auto& field : {dayTextField(), monthTextField(), yearTextField()})
        if (const std::string& text = fieldsBeforePicker_[i++]; field) field->setText(text);
    auto overlay = datePickerView_;
    ui::View::animate(
        0.3, [overlay] { overlay->setAlpha(0); }, [overlay](bool) { overlay->removeFromSuperview(); });
}

void KRCreateAccountViewController::showErrorLabel(const std::string& text) {
    auto label = errorLabel();
    if (!label) return;
    // A pending hide is cancelled first so each error gets the full ErrorDisplaySeconds: shown at
    // 0 s and again at 4 s, it hides at 10 s.
    core::RunLoop::main().cancelPreviousPerformRequests(*this, "hideErrorLabel", core::Value());
    label->setText(text);
    label->setHidden(false);
    core::RunLoop::main().performAfterDelay(*this, "hideErrorLabel", core::Value(), ErrorDisplaySeconds,
                                            [](KRCreateAccountViewController& self) { self.hideErrorLabel(); });
}

void KRCreateAccountViewController::hideErrorLabel() {
    // Cancels the pending hide too, so an old request cannot cut a later error short.
    core::RunLoop::main().cancelPreviousPerformRequests(*this, "hideErrorLabel", core::Value());
    if (auto label = errorLabel()) label->setHidden(true);
}

// Ends a failed request: the form is editable again and the button re-enabled if canCreate still
// holds.
void KRCreateAccountViewController::stopSending(const std::string& message) {
    sending_ = false;
    if (auto spinner = activityIndicator()) spinner->stopAnimating();
    showErrorLabel(message);
    updateCreateButtonState();
}

void KRCreateAccountViewController::createUser(core::Object*) {
    // One sign-up at a time, and only with the terms accepted.
    if (sending_ || !canCreate()) return;
    view()->endEditing(true);
    // The checks run in this order and stop at the first failure, each leaving sending_ false: the
    // e-mail's form, then a birth date and a gender.
    if (!kr_validateEmail(emailTextField()->text())) {
        showErrorLabel(localized("Votre email ne semble pas valide"));
        return;
    }
    auto female = femaleButton();
    auto male = maleButton();
    bool gender = (female && female->isSelected()) || (male && male->isSelected());
    if (!birthDate_ || !gender) {
        showErrorLabel(localized("Tous les champs sont obligatoires"));
        return;
    }
    hideErrorLabel();
    // From here the button stays disabled and later taps return at once until stopSending runs.
    sending_ = true;
    updateCreateButtonState();
    if (auto spinner = activityIndicator()) spinner->startAnimating();
    // The callbacks hold the screen weakly and drop their result once it is gone.
    std::weak_ptr<KRCreateAccountViewController> weak =
        std::static_pointer_cast<KRCreateAccountViewController>(shared_from_this());
    auto client = BCClient::sharedClient();
    // The name check runs first; only a free name with no error goes on to the sign-up.
    client->checkLoginAvailable(usernameTextField()->text(), [weak, client](bool available, core::ErrorPtr error) {
        auto self = weak.lock();
        if (!self) return;
        if (!available || error) {
            std::string message = localized("Impossible de vérifier la disponibilité du nom");
            // A refusal text from the service replaces the generic message when there is one.
            if (auto refusal = BCServiceRefusalText(error, BCClientAPIErrorCheckLogin)) message = *refusal;
            self->stopSending(message);
            return;
        }
        // The fields are read now, after the name check answers, so edits made while it ran are
        // sent; the same fields go to the tracker and the delegate.
        core::Dictionary fields = self->signUpFields();
        client->createAccount(fields, [weak, fields](bool created, core::ErrorPtr createError) {
            auto screen = weak.lock();
            if (!screen) return;
            if (!created || createError) {
                std::string message = localized("Impossible de créer le compte");
                if (auto refusal = BCServiceRefusalText(createError, BCClientAPIErrorCreateAccount)) message = *refusal;
                screen->stopSending(message);
                return;
            }
            std::string login = fields.get("insc_login").stringOr("");
            auto tracker = KRAttributionTracker::sharedTracker();
            tracker->setEmail(fields.get("insc_email").stringOr(""));
            tracker->setUserName(login);
            tracker->setGender(fields.get("insc_sexe").stringOr("") == "F" ? KRAttributionTracker::Gender::Female
                                                                           : KRAttributionTracker::Gender::Male);
            tracker->setUserIdentifier(login);
            // On success sending_ is left true, so the form stays locked until the delegate
            // dismisses it.
            tracker->recordAction("registration");
            // The spinner turns on: the delegate dismisses the screen.
            if (auto d = screen->delegate())
                d->createAccountControllerDidCreateUser(
                    *screen, core::Dictionary{{"login", login}, {"password", fields.get("insc_pass").stringOr("")}},
                    screen->instance_);
        });
    });
}

// An empty field refuses the return key; otherwise focus moves from user name to password to
// e-mail, and any other field, e-mail included, just resigns.
bool KRCreateAccountViewController::shouldReturn(ui::TextField& field) {
    if (field.text().empty()) return false;
    if (&field == usernameTextField().get()) {
        if (auto next = passwordTextField()) next->becomeFirstResponder();
    } else if (&field == passwordTextField().get()) {
        if (auto next = emailTextField()) next->becomeFirstResponder();
    } else {
        field.resignFirstResponder();
    }
    return true;
}

bool KRCreateAccountViewController::shouldChangeCharactersInRange(ui::TextField&, ui::TextRange, const std::string&) {
    // Every keystroke hides a shown error, and the change is always accepted.
    hideErrorLabel();
    return true;
}
