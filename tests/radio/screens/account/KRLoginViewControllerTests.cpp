// The radio's login on a desktop keyboard: a name, Tab, a password, each in
// its own field, and Shift+Tab back.
#include <gtest/gtest.h>

#include "radio/screens/account/KRLoginViewController.h"
#include "tests/radio/screens/news/NewsWrappersTestSupport.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

using namespace newswrapperstest;

TEST_F(KRNewsWrappersTest, TabMovesFromTheLoginsNameToItsPasswordAndBack) {
    auto login = openScreenScenario<KRLoginViewController>("KRLoginViewController", "");
    ASSERT_TRUE(login);
    host().finishAnimations();
    const auto& form = login->loginViewController();
    ASSERT_TRUE(form->usernameTextField()->isFirstResponder());
    form->usernameTextField()->setText("");
    EXPECT_TRUE(host().typeText("nina"));
    EXPECT_TRUE(host().pressKey(ui::KeyCommand::Tab));
    EXPECT_TRUE(form->passwordTextField()->isFirstResponder());
    EXPECT_TRUE(host().typeText("s3cret"));
    EXPECT_EQ(form->usernameTextField()->text(), "nina");
    EXPECT_EQ(form->passwordTextField()->text(), "s3cret");
    EXPECT_TRUE(host().pressKey(ui::KeyCommand::BackTab));
    EXPECT_TRUE(form->usernameTextField()->isFirstResponder());
}

// A refused login leaves the keyboard in the password being typed: the
// next keys go on there.
TEST_F(KRNewsWrappersTest, ARefusedLoginKeepsTypingInThePassword) {
    devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword());
    auto login = openScreenScenario<KRLoginViewController>("KRLoginViewController", "");
    ASSERT_TRUE(login);
    host().finishAnimations();
    const auto& form = login->loginViewController();
    ASSERT_TRUE(form->usernameTextField()->isFirstResponder());
    form->usernameTextField()->setText("");
    EXPECT_TRUE(host().typeText(devserver::SampleLogin));
    EXPECT_TRUE(host().pressKey(ui::KeyCommand::Tab));
    EXPECT_TRUE(host().typeText("not-the-password"));
    EXPECT_TRUE(host().pressReturn());
    ASSERT_TRUE(form->isLoggingIn());
    ASSERT_TRUE(runUntil([&] { return !form->isLoggingIn(); }));
    EXPECT_FALSE(form->errorLabel()->isHidden());
    EXPECT_TRUE(form->passwordTextField()->isFirstResponder());
    EXPECT_TRUE(host().typeText("5"));
    EXPECT_EQ(form->passwordTextField()->text(), "not-the-password5");
}

}  // namespace
