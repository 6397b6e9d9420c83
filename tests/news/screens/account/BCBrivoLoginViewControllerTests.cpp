// The kit's login wrapper in the headless host, as its scenario shows it
// over the test server's first instance: the form's answers forwarded,
// registration opened outside, a confirmed reset returning to the login
// with the user name, and a cancelled reset giving the keyboard back to the
// login's first empty field.
#include <gtest/gtest.h>

#include "tests/news/screens/KitWrappersTestSupport.h"

namespace {

using namespace kitwrapperstest;

TEST_F(KitWrappersTest, TheLoginWrapperForwardsTheFormsAnswersAndOpensRegistrationOutside) {
    auto login = openWrapper<BCBrivoLoginViewController>("BCBrivoLoginViewController");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->instance(), instances[1]);
    auto host = std::make_shared<LoginHost>();
    login->setDelegate(host);
    EXPECT_EQ(login->loginViewController()->parentViewController(), login.get());
    EXPECT_EQ(login->loginViewController()->view()->frame(), login->view()->bounds());
    login->didLogin(*login->loginViewController(), reader);
    login->didCancel(*login->loginViewController());
    EXPECT_EQ(host->calls, (std::vector<std::string>{"login", "cancel"}));

    login->shouldCreateUserAccount(*login->loginViewController());
    const auto& opened = ui::Application::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].absoluteString(), BCBrivoLoginViewController::registrationURLString());
    EXPECT_EQ(login->presentedViewController(), nullptr) << "nothing is presented";
}

TEST_F(KitWrappersTest, AConfirmedResetReturnsToTheLoginWithTheUserNameAndAnEmptyPassword) {
    auto login = openWrapper<BCBrivoLoginViewController>("BCBrivoLoginViewController");
    ASSERT_TRUE(login);
    login->loginViewController()->fill(core::Dictionary{{"login", core::Value("lea")}});
    login->shouldResetPassword(*login->loginViewController());
    host().finishAnimations();
    auto* reset = dynamic_cast<BCBrivoResetPasswordViewController*>(login->presentedViewController());
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->originalUsername(), "lea");
    reset->didResetPasswordForUsername(*reset->resetPasswordViewController(), "marc");
    host().finishAnimations();
    EXPECT_EQ(login->presentedViewController(), nullptr);
    EXPECT_EQ(login->loginViewController()->username(), "marc");
}

// The login comes back from the reset form it presented with its first
// empty field taking the keyboard, as on its first arrival.
TEST_F(KitWrappersTest, ACancelledResetGivesTheKeyboardBackToTheLoginsFirstEmptyField) {
    struct Case {
        const char* typed;
        bool nameField;
    };
    for (const Case& c : {Case{"", true}, Case{"lea", false}}) {
        SCOPED_TRACE(std::string("typed name \"") + c.typed + "\"");
        auto login = openWrapper<BCBrivoLoginViewController>("BCBrivoLoginViewController");
        ASSERT_TRUE(login);
        const auto& form = login->loginViewController();
        ASSERT_TRUE(form->usernameTextField()->isFirstResponder()) << "the login's first arrival";
        if (*c.typed) {
            ASSERT_TRUE(host().typeText(c.typed));
        }
        ASSERT_TRUE(host().tap(*form->resetPasswordButton()));
        host().finishAnimations();
        auto* reset = dynamic_cast<BCBrivoResetPasswordViewController*>(login->presentedViewController());
        ASSERT_TRUE(reset);
        ASSERT_TRUE(host().tap(*reset->resetPasswordViewController()->cancelButton()));
        host().finishAnimations();
        ASSERT_EQ(login->presentedViewController(), nullptr);
        EXPECT_EQ(form->usernameTextField()->isFirstResponder(), c.nameField);
        EXPECT_EQ(form->passwordTextField()->isFirstResponder(), !c.nameField);
        ASSERT_TRUE(host().typeText("x"));
        EXPECT_EQ((c.nameField ? form->usernameTextField() : form->passwordTextField())->text(), "x");
    }
}

}  // namespace
