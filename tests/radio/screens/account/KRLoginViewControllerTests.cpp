// The radio's login on a desktop keyboard: a name, Tab, a password, each in
// its own field, and Shift+Tab back; after a refused login the keys go on
// in the field they were typed in.
#include <gtest/gtest.h>

#include "radio/screens/account/KRLoginViewController.h"
#include "tests/radio/screens/news/NewsWrappersTestSupport.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

using namespace newswrapperstest;

class KRLoginKeysTest : public KRNewsWrappersTest {
protected:
    // The login as its scenario shows it, the name typed into its emptied
    // first field (which has the keyboard), then Tab to the password.
    core::Ref<BCLoginViewController> typeNameThenTab(std::string_view name) {
        auto login = openScreenScenario<KRLoginViewController>("KRLoginViewController", "");
        if (!login) return nullptr;
        host().finishAnimations();
        auto form = login->loginViewController();
        if (!form->usernameTextField()->isFirstResponder()) return nullptr;
        form->usernameTextField()->setText("");
        if (!host().typeText(name) || !host().pressKey(ui::KeyCommand::Tab)) return nullptr;
        return form;
    }
};

TEST_F(KRLoginKeysTest, TabMovesFromTheLoginsNameToItsPasswordAndBack) {
    auto form = typeNameThenTab("nina");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->passwordTextField()->isFirstResponder());
    EXPECT_TRUE(host().typeText("s3cret"));
    EXPECT_EQ(form->usernameTextField()->text(), "nina");
    EXPECT_EQ(form->passwordTextField()->text(), "s3cret");
    EXPECT_TRUE(host().pressKey(ui::KeyCommand::BackTab));
    EXPECT_TRUE(form->usernameTextField()->isFirstResponder());
}

// A refused login leaves the keyboard in the password being typed: the
// next keys go on there.
TEST_F(KRLoginKeysTest, ARefusedLoginKeepsTypingInThePassword) {
    devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword());
    auto form = typeNameThenTab(devserver::SampleLogin);
    ASSERT_TRUE(form);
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
