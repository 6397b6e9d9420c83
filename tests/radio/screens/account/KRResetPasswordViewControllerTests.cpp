// The radio's reset of password in the headless host: the kit's form
// filling the screen with the name the login had, and its delegate told of
// the reset (the name and the instance) or of the cancel; the radio's login
// that presented it taking the keyboard again once the reset is cancelled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio/screens/account/KRLoginViewController.h"
#include "radio/screens/account/KRResetPasswordViewController.h"
#include "tests/radio/screens/news/NewsWrappersTestSupport.h"

namespace {

using namespace newswrapperstest;

class ResetDelegate : public KRResetPasswordViewControllerDelegate {
public:
    std::vector<std::string> calls;
    core::Ref<BCInstance> instance;
    void resetPasswordControllerDidReset(KRResetPasswordViewController&, const std::string& username,
                                         const core::Ref<BCInstance>& resetInstance) override {
        calls.push_back("reset " + username);
        instance = resetInstance;
    }
    void resetPasswordControllerDidCancel(KRResetPasswordViewController&) override { calls.push_back("cancel"); }
};

TEST_F(KRNewsWrappersTest, TheResetFillsTheScreenWithTheLoginsName) {
    auto reset = openScreenScenario<KRResetPasswordViewController>("KRResetPasswordViewController", "form");
    ASSERT_TRUE(reset);
    auto form = reset->resetPasswordViewController();
    EXPECT_EQ(form->view()->superview(), reset->view().get());
    EXPECT_EQ(form->view()->frame(), reset->view()->bounds()) << "the form fills the screen";
    EXPECT_EQ(form->originalUsername(), devserver::SampleEmail);
    EXPECT_EQ(form->usernameTextField()->text(), devserver::SampleEmail);
    EXPECT_TRUE(matchesGolden("form"));
    keepSnapshot("form");
}

TEST_F(KRNewsWrappersTest, TheResetTellsItsDelegateOfTheResetAndOfTheCancel) {
    auto instance = firstInstance();
    auto reset = KRResetPasswordViewController::initFromInstance(instance);
    auto delegate = std::make_shared<ResetDelegate>();
    reset->setDelegate(delegate);
    open(reset);
    auto form = reset->resetPasswordViewController();
    reset->didResetPasswordForUsername(*form, devserver::SampleEmail);
    ASSERT_TRUE(host().tap(*form->cancelButton()));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{std::string("reset ") + devserver::SampleEmail, "cancel"}));
    EXPECT_EQ(delegate->instance, instance);

    // A delegate gone is told nothing, and nothing breaks.
    delegate.reset();
    reset->didCancel(*form);
}

// The radio's login comes back from the reset it presented with its name
// field taking the keyboard, as on its first arrival.
TEST_F(KRNewsWrappersTest, TheLoginTakesTheKeyboardAgainWhenItsResetIsCancelled) {
    auto login = openScreenScenario<KRLoginViewController>("KRLoginViewController", "");
    ASSERT_TRUE(login);
    host().finishAnimations();
    const auto& form = login->loginViewController();
    ASSERT_TRUE(form->usernameTextField()->isFirstResponder()) << "the login's first arrival";
    ASSERT_TRUE(host().tap(*form->resetPasswordButton()));
    host().finishAnimations();
    auto* reset = dynamic_cast<KRResetPasswordViewController*>(login->presentedViewController());
    ASSERT_TRUE(reset);
    ASSERT_TRUE(host().tap(*reset->resetPasswordViewController()->cancelButton()));
    host().finishAnimations();
    ASSERT_EQ(login->presentedViewController(), nullptr);
    EXPECT_TRUE(form->usernameTextField()->isFirstResponder());
}

}  // namespace
