// The create-account form in the headless host against the development
// server's news session (a fixture server in place of 127.0.0.1:8642): the
// form sent and the delegate told, a name taken, the checks before
// sending, one sign-up per tap however often it is tapped, the birth date
// set only by a choice on a picker that stays open until "Ok" or a tap
// around it, Tab through the fields, and the terms required.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "news/services/model/BCInstance.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/core/Window.h"
#include "radio/screens/account/KRAttributionTracker.h"
#include "radio/screens/account/KRCreateAccountViewController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

struct Created : KRCreateAccountViewControllerDelegate {
    void createAccountControllerDidCreateUser(KRCreateAccountViewController&, const core::Dictionary& user,
                                              const core::Ref<BCInstance>& instance) override {
        users.push_back(user);
    }
    void createAccountControllerDidCancel(KRCreateAccountViewController&) override { ++cancels; }
    std::vector<core::Dictionary> users;
    int cancels = 0;
};

class KRCreateAccountTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword());
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("127.0.0.1", 8642)});
        KRAttributionTracker::sharedTracker()->resetForTesting();
    }
    void TearDown() override {
        net::HTTPFetcher::setConnectToForTesting({});
        testsupport::ScenarioFixture::TearDown();
    }
    // The form as its scenario makes it, for the first news instance read
    // from this server (in place of the news hosts' fixed address).
    core::Ref<KRCreateAccountViewController> openForm() {
        if (!openScenario("KRCreateAccountViewController", "", "http://127.0.0.1:8642") || !runUntilScenarioReady())
            return nullptr;
        auto form = std::dynamic_pointer_cast<KRCreateAccountViewController>(scenarioRoot());
        if (!form) return nullptr;
        form->setDelegate(created);
        server.clearRequests();
        return form;
    }
    // Types the three fields, picks a date and a gender.
    void fill(KRCreateAccountViewController& form, const std::string& name, bool agree = true) {
        form.usernameTextField()->setText(name);
        form.passwordTextField()->setText("s3cret-pass");
        form.emailTextField()->setText("nina@example.org");
        form.updateCreateButtonState();
        form.changeBirthDate(nullptr);
        form.birthDatePicker()->setDate(core::Date{946684800});  // 1 January 2000
        form.didPickBirthDate(form.birthDatePicker().get());
        host().finishAnimations();
        form.changeGender(form.femaleButton().get());
        if (agree) form.changeAgree(form.agreeButton().get());
    }
    std::size_t posts(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server.requests()) n += r.path == path ? 1 : 0;
        return n;
    }

    // The form's own requests (the name check and the sign-up), apart from
    // what the screen loads besides (pictures, the page's tag).
    std::size_t signUpRequests() const {
        return posts("/inscription/fast/check_login") + posts("/inscription/fast/add.json/");
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    std::shared_ptr<Created> created = std::make_shared<Created>();
};

TEST_F(KRCreateAccountTest, TheFormIsSentOnceAndTheDelegateGetsTheNameAndPassword) {
    auto form = openForm();
    ASSERT_TRUE(form);
    fill(*form, "nina");
    EXPECT_EQ(form->dayTextField()->text().size(), 2u);
    EXPECT_EQ(form->yearTextField()->text(), "2000");
    ASSERT_TRUE(form->createAccountButton()->isEnabled());
    keepSnapshot("KRCreateAccountViewController", "filled");
    form->createUser(nullptr);
    form->createUser(nullptr);  // a second tap while the requests run
    EXPECT_FALSE(form->createAccountButton()->isEnabled());
    ASSERT_TRUE(runUntil([&] { return !created->users.empty(); }));
    EXPECT_EQ(posts("/inscription/fast/check_login"), 1u);
    EXPECT_EQ(posts("/inscription/fast/add.json/"), 1u);
    EXPECT_EQ(created->users[0].get("login").string(), "nina");
    EXPECT_EQ(created->users[0].get("password").string(), "s3cret-pass");
    std::string body;
    for (const auto& r : server.requests())
        if (r.path == "/inscription/fast/add.json/") body = r.body;
    EXPECT_NE(body.find("insc_sexe=F"), std::string::npos) << body;
    EXPECT_NE(body.find("_o_agree=TRUE"), std::string::npos) << body;
    auto tracker = KRAttributionTracker::sharedTracker();
    ASSERT_EQ(tracker->recordsOfKind("action").size(), 1u);
    EXPECT_EQ(tracker->recordsOfKind("action")[0].string(), "registration");
    EXPECT_EQ(tracker->recordsOfKind("gender")[0].string(), "female");
}

TEST_F(KRCreateAccountTest, ATakenNameShowsTheServicesTextAndSendsNoSignUp) {
    auto form = openForm();
    ASSERT_TRUE(form);
    fill(*form, "lea");
    form->createUser(nullptr);
    ASSERT_TRUE(runUntil([&] { return !form->isSending(); }));
    EXPECT_FALSE(form->errorLabel()->isHidden());
    EXPECT_EQ(form->errorLabel()->text(), "Identifiant pris");
    EXPECT_EQ(posts("/inscription/fast/add.json/"), 0u);
    EXPECT_TRUE(created->users.empty());
    host().layout();
    keepSnapshot("KRCreateAccountViewController", "taken");
}

struct RefusedStep {
    const char* name;
    const char* path;
    const char* entry;
    const char* shown;
};

class KRCreateAccountRefusalTest : public KRCreateAccountTest, public ::testing::WithParamInterface<RefusedStep> {};

// A refusal that carries no text of the service shows the form's own
// sentence for that step, never a generic description with a code.
TEST_P(KRCreateAccountRefusalTest, WithoutTheServicesTextShowsTheFormsOwnText) {
    const RefusedStep& step = GetParam();
    server.answer(step.path, {.contentType = "application/json",
                              .body = std::string(R"({"errno_tab": {")") + step.entry + R"(": {"errno": -1}}})"});
    auto form = openForm();
    ASSERT_TRUE(form);
    fill(*form, "nina");
    form->createUser(nullptr);
    ASSERT_TRUE(runUntil([&] { return posts(step.path) == 1 && !form->isSending(); }));
    EXPECT_EQ(form->errorLabel()->text(), step.shown);
    EXPECT_TRUE(created->users.empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, KRCreateAccountRefusalTest,
                         ::testing::Values(RefusedStep{"NameCheck", "/inscription/fast/check_login", "check_login",
                                                       "Impossible de vérifier la disponibilité du nom"},
                                           RefusedStep{"SignUp", "/inscription/fast/add.json/", "inscription_post",
                                                       "Impossible de créer le compte"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(KRCreateAccountTest, TheChecksBeforeSendingTheTermsAndTheBirthDate) {
    auto form = openForm();
    ASSERT_TRUE(form);
    fill(*form, "nina", /*agree=*/false);
    EXPECT_FALSE(form->createAccountButton()->isEnabled()) << "the terms are not accepted";
    form->createUser(nullptr);
    EXPECT_EQ(signUpRequests(), 0u) << "never a refused agreement sent";

    form->changeAgree(form->agreeButton().get());
    form->emailTextField()->setText("not-an-address");
    form->createUser(nullptr);
    EXPECT_EQ(form->errorLabel()->text(), "Votre adresse e-mail ne semble pas valide");
    EXPECT_EQ(signUpRequests(), 0u);
}

// The opened picker stays open while its wheels turn: three pages up on the
// keys, then ten notches of the mouse wheel, each rest taking the date into
// the three fields; "Ok" closes it on the date it shows.
TEST_F(KRCreateAccountTest, ThePickerStaysOpenAcrossKeysAndWheelNotchesUntilOk) {
    auto form = openForm();
    ASSERT_TRUE(form);
    form->changeBirthDate(nullptr);
    host().finishAnimations();
    const auto& picker = form->birthDatePicker();
    EXPECT_TRUE(picker->isFirstResponder());
    int year = std::stoi(picker->wheels().back().text);
    ui::Window* window = form->view()->window();
    ASSERT_TRUE(window);
    auto taken = [&] { return form->birthDate() && *form->birthDate() == picker->date(); };

    for (int page = 0; page < 3; ++page) EXPECT_TRUE(ui::DatePicker::sendKey(*window, ui::DatePicker::Key::PageUp));
    EXPECT_EQ(picker->wheels().back().text, std::to_string(year - 30));
    EXPECT_FALSE(form->birthDate().has_value()) << "not while the wheel turns";
    ASSERT_TRUE(runUntil(taken, 30));
    EXPECT_EQ(form->yearTextField()->text(), std::to_string(year - 30));
    EXPECT_TRUE(form->datePickerView()->superview()) << "open after the keys";

    // The mouse wheel over the year's column, a notch at a time, resting
    // after the first two and the last.
    gfx::Point overYear = picker->convertPointToView({picker->bounds().width() * 5 / 6, 108}, nullptr);
    for (int notch = 1; notch <= 10; ++notch) {
        EXPECT_TRUE(ui::DatePicker::sendWheel(*window, overYear, -ui::DatePicker::WheelNotch));
        if (notch > 2 && notch < 10) continue;
        ASSERT_TRUE(runUntil(taken, 30)) << "notch " << notch;
        EXPECT_TRUE(form->datePickerView()->superview()) << "open after notch " << notch;
        EXPECT_EQ(form->yearTextField()->text(), std::to_string(year - 30 - notch));
    }

    ui::Button* ok = nullptr;
    for (const auto& sheetView : form->datePickerView()->subviews())
        for (const auto& view : sheetView->subviews())
            if (auto* button = dynamic_cast<ui::Button*>(view.get()); button && button->title() == "Ok") ok = button;
    ASSERT_TRUE(ok);
    ASSERT_TRUE(host().tap(*ok));
    host().finishAnimations();
    EXPECT_FALSE(form->datePickerView()->superview());
    EXPECT_EQ(*form->birthDate(), picker->date());
}

// A tap on the dimmed part around the sheet closes the picker too, taking
// the date it shows even when its wheel has not rested yet.
TEST_F(KRCreateAccountTest, ATapAroundThePickersSheetClosesItOnTheDateItShows) {
    auto form = openForm();
    ASSERT_TRUE(form);
    form->changeBirthDate(nullptr);
    host().finishAnimations();
    const auto& picker = form->birthDatePicker();
    int year = std::stoi(picker->wheels().back().text);
    EXPECT_TRUE(ui::DatePicker::sendKey(*form->view()->window(), ui::DatePicker::Key::PageUp));
    ASSERT_TRUE(host().tapAt({187, 150}));
    host().finishAnimations();
    EXPECT_FALSE(form->datePickerView()->superview());
    ASSERT_TRUE(form->birthDate().has_value());
    EXPECT_EQ(*form->birthDate(), picker->date());
    EXPECT_EQ(form->yearTextField()->text(), std::to_string(year - 10));
}

// Escape is the open picker's "Annuler": it closes, and the birth date
// (none, or one chosen before) is what it was when the picker opened, even
// after a rest took a date and with a turn still to rest.
class KRCreateAccountEscapeTest : public KRCreateAccountTest, public testing::WithParamInterface<bool> {};

TEST_P(KRCreateAccountEscapeTest, EscapeClosesThePickerOnTheDateItOpenedOn) {
    auto form = openForm();
    ASSERT_TRUE(form);
    const auto& picker = form->birthDatePicker();
    if (GetParam()) {
        form->changeBirthDate(nullptr);
        picker->setDate(core::Date{946684800});  // 1 January 2000
        form->didPickBirthDate(picker.get());
        host().finishAnimations();
    }
    const std::optional<core::Date> before = form->birthDate();
    const std::string fields[] = {form->dayTextField()->text(), form->monthTextField()->text(),
                                  form->yearTextField()->text()};
    auto rests = std::make_shared<int>(0);  // the picker may outlive a failed test's frame
    auto token = picker->addHandler(ui::ControlEventValueChanged, [rests](ui::Control&) { ++*rests; });
    form->changeBirthDate(nullptr);
    host().finishAnimations();
    ui::Window& window = *form->view()->window();
    EXPECT_TRUE(ui::DatePicker::sendKey(window, ui::DatePicker::Key::PageUp));
    ASSERT_TRUE(runUntil([&] { return *rests == 1; }, 30));
    EXPECT_EQ(form->birthDate(), std::optional<core::Date>(picker->date())) << "a rest takes the date";
    EXPECT_TRUE(ui::DatePicker::sendKey(window, ui::DatePicker::Key::PageUp));

    EXPECT_TRUE(host().pressKey(ui::KeyCommand::Escape));
    host().finishAnimations();
    EXPECT_FALSE(form->datePickerView()->superview());
    ASSERT_TRUE(runUntil([&] { return *rests == 2; }, 30)) << "the second turn rests after the picker closed";
    EXPECT_EQ(form->birthDate(), before);
    EXPECT_EQ(form->dayTextField()->text(), fields[0]);
    EXPECT_EQ(form->monthTextField()->text(), fields[1]);
    EXPECT_EQ(form->yearTextField()->text(), fields[2]);
    EXPECT_EQ(created->cancels, 0) << "Escape cancels the picker, not the form";
    host().pressKey(ui::KeyCommand::Escape);  // nothing open: nothing done
    EXPECT_EQ(form->birthDate(), before);
    picker->removeHandler(token);
}

INSTANTIATE_TEST_SUITE_P(Before, KRCreateAccountEscapeTest, testing::Bool(),
                         [](const auto& test) { return test.param ? "AChosenDate" : "NoDate"; });

// Tab and Shift+Tab go round the three typed fields.
TEST_F(KRCreateAccountTest, TabGoesRoundTheTypedFields) {
    auto form = openForm();
    ASSERT_TRUE(form);
    host().finishAnimations();
    ASSERT_TRUE(form->usernameTextField()->isFirstResponder());
    host().typeText("nina");
    for (const auto& next : {form->passwordTextField(), form->emailTextField(), form->usernameTextField()}) {
        EXPECT_TRUE(host().pressKey(ui::KeyCommand::Tab));
        EXPECT_TRUE(next->isFirstResponder()) << next->placeholder();
    }
    EXPECT_TRUE(host().pressKey(ui::KeyCommand::BackTab));
    EXPECT_TRUE(form->emailTextField()->isFirstResponder());
    EXPECT_EQ(form->usernameTextField()->text(), "nina");
}

TEST_F(KRCreateAccountTest, OpeningAndClosingThePickerWithoutAChoiceSetsNoBirthDate) {
    auto form = openForm();
    ASSERT_TRUE(form);
    form->changeBirthDate(nullptr);
    host().finishAnimations();
    EXPECT_TRUE(form->datePickerView()->superview());
    form->didPickBirthDate(nullptr);  // closed by the OK button, nothing chosen
    host().finishAnimations();
    EXPECT_FALSE(form->datePickerView()->superview());
    EXPECT_FALSE(form->birthDate().has_value());
    EXPECT_TRUE(form->dayTextField()->text().empty());

    form->usernameTextField()->setText("nina");
    form->passwordTextField()->setText("pass");
    form->emailTextField()->setText("nina@example.org");
    form->changeGender(form->maleButton().get());
    form->changeAgree(form->agreeButton().get());
    form->createUser(nullptr);
    EXPECT_EQ(form->errorLabel()->text(), "Tous les champs sont obligatoires");
    EXPECT_EQ(signUpRequests(), 0u);
    form->cancel(nullptr);
    EXPECT_EQ(created->cancels, 1);
}

}  // namespace
