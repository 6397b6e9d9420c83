// The radio's wrapper of the news kit's profile in the headless host: the
// invitation with nobody signed in, the settings button only while a reader
// is signed in, a followed dossier's remove button, and the membership line
// in French.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "news/services/model/BCDossier.h"
#include "news/screens/settings/BCSettingsViewController.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "radio/screens/account/KRSettingsViewController.h"
#include "tests/radio/screens/news/NewsWrappersTestSupport.h"

namespace {

using namespace newswrapperstest;

TEST_F(KRNewsWrappersTest, TheProfileWithNobodySignedInShowsTheInvitationAndNoSettings) {
    // The profile as its scenario shows it: the first instance's, nobody signed in.
    auto profile = openScreenScenario<KRProfileViewController>("KRProfileViewController", "");
    ASSERT_TRUE(profile);
    auto instance = profile->instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(profile->navigationItem()->title(), "PROFIL");
    EXPECT_EQ(profile->profileViewController()->view()->superview(), profile->contentContainerView().get());
    EXPECT_TRUE(profile->navigationItem()->rightBarButtonItems().empty()) << "no settings button that does nothing";
    profile->showSettings(nullptr);
    host().finishAnimations();
    EXPECT_EQ(navigationController()->viewControllers().size(), 1u) << "no settings without a reader";
    host().layout();
    keepSnapshot("KRProfileViewController", "signed-out");

    // "à Kestrel Radio" leads to the login, which Annuler leaves.
    auto invitation = profile->profileHeaderViewController()->notConnectedButton();
    ASSERT_TRUE(invitation);
    ASSERT_EQ(invitation->window(), window().get());
    ASSERT_TRUE(host().tap(*invitation));
    host().finishAnimations();
    auto* login = dynamic_cast<KRLoginViewController*>(profile->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->instance(), instance);
    host().layout();
    ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
    host().finishAnimations();
    EXPECT_EQ(profile->presentedViewController(), nullptr);
    EXPECT_EQ(profile->view()->window(), window().get());
}

// A chosen dossier opens, pushed over the profile, in the page its maker
// gave the profile (the radio's dossier page in the application).
TEST_F(KRNewsWrappersTest, AChosenDossierOpensInThePageTheProfileWasGiven) {
    auto instance = firstInstance();
    std::vector<std::string> asked;
    auto page = std::make_shared<ui::ViewController>();
    auto profile = KRProfileViewController::initWithUser(
        nullptr, instance,
        [&](std::string dossier, const core::Ref<BCInstance>& from) -> core::Ref<ui::ViewController> {
            EXPECT_EQ(from, instance);
            asked.push_back(dossier);
            return page;
        },
        radiotest::sharedPlayers());
    openInCentre(profile);
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto dossier = std::dynamic_pointer_cast<BCDossier>(context->insertNewObject("Dossier"));
    ASSERT_TRUE(dossier);
    dossier->setValueForKey(core::Value("501"), "identifier");
    profile->didSelectDossier(*profile->profileViewController(), dossier);
    host().finishAnimations();
    EXPECT_EQ(asked, std::vector<std::string>{"501"});
    EXPECT_EQ(navigationController()->topViewController(), page.get());
}

// The remove button of a followed dossier reaches the profile even while
// the footer player holds the focus (for the media keys).
TEST_F(KRNewsWrappersTest, TheProfilesRemoveButtonUnfollowsItsDossier) {
    devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword());
    BCClient::resetSharedClient();
    auto instance = firstInstance();
    ASSERT_TRUE(instance);
    bool done = false;
    BCClient::sharedClient()->loginWithOptions(
        {{BCClientLoginKey, devserver::SampleLogin}, {BCClientPasswordKey, devserver::samplePassword()}},
        [&](bool, core::ErrorPtr) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(BCUser::currentUser());
    auto profile = KRProfileViewController::initWithUser(BCUser::currentUser(), instance, radioDossierPage(),
                                                         radiotest::sharedPlayers());
    openInCentre(profile);
    auto table = profile->profileViewController()->tableView();
    ASSERT_TRUE(runUntil([&] { return table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0; }));
    long rows = table->numberOfRowsInSection(0);
    host().layout();
    EXPECT_NE(window()->firstResponder(), nullptr) << "the footer player holds the focus";
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    std::function<ui::Button*(ui::View&)> removeButton = [&](ui::View& view) -> ui::Button* {
        if (auto* button = dynamic_cast<ui::Button*>(&view);
            button && button->titleForState(ui::ControlStateNormal) == "SUPPRIMER")
            return button;
        for (const auto& sub : view.subviews())
            if (auto* found = removeButton(*sub)) return found;
        return nullptr;
    };
    ui::Button* remove = removeButton(*cell);
    ASSERT_TRUE(remove);
    ASSERT_TRUE(host().tap(*remove));
    EXPECT_TRUE(remove->isSelected()) << "the row shows the removal under way";
    ASSERT_TRUE(runUntil([&] {
        for (const auto& request : server.requests())
            if (request.path.find("/like/api/delete") != std::string::npos) return true;
        return false;
    })) << "the unfollow is asked of the news service";
    ASSERT_TRUE(runUntil([&] { return table->numberOfRowsInSection(0) == rows - 1; })) << "its row goes";
    BCClient::resetSharedClient();
}

// The settings button is a signed-in reader's: the reader opens the
// settings by it and logs out there; back on the profile, now signed out,
// the bar holds no button that would do nothing, and a login brings it back.
TEST_F(KRNewsWrappersTest, TheSettingsButtonIsInTheBarOnlyWhileAReaderIsSignedIn) {
    devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword());
    BCClient::resetSharedClient();
    auto instance = firstInstance();
    auto signIn = [&] {
        bool done = false;
        BCClient::sharedClient()->loginWithOptions(
            {{BCClientLoginKey, devserver::SampleLogin}, {BCClientPasswordKey, devserver::samplePassword()}},
            [&](bool, core::ErrorPtr) { done = true; });
        return runUntil([&] { return done && BCUser::currentUser(); });
    };
    ASSERT_TRUE(signIn());
    auto profile = KRProfileViewController::initWithUser(BCUser::currentUser(), instance, radioDossierPage(),
                                                         radiotest::sharedPlayers());
    openInCentre(profile);
    ASSERT_EQ(profile->navigationItem()->rightBarButtonItems().size(), 1u);
    ASSERT_TRUE(ui::testing::tapBarButtonItem(host(), *profile->settingsButton()));
    host().finishAnimations();
    auto* settings = dynamic_cast<KRSettingsViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(settings);
    host().layout();
    ASSERT_TRUE(host().tap(*settings->settingsViewController()->disconnectButton()));
    ASSERT_TRUE(runUntil([&] { return navigationController()->topViewController() == profile.get(); }))
        << "the logout goes back to the profile";
    host().finishAnimations();
    EXPECT_FALSE(BCUser::currentUser());
    EXPECT_EQ(profile->profileHeaderViewController()->state(), 1) << "the not-connected view";
    EXPECT_TRUE(profile->navigationItem()->rightBarButtonItems().empty()) << "a settings button that does nothing";

    ASSERT_TRUE(signIn());
    EXPECT_EQ(profile->navigationItem()->rightBarButtonItems().size(), 1u) << "back with the reader";
    BCClient::resetSharedClient();
}

// A reader's membership line reads whole, in French, where the profile's
// header shows it.
TEST_F(KRNewsWrappersTest, TheProfileShowsTheWholeMembershipLineInFrench) {
    auto instance = firstInstance();
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto user = std::dynamic_pointer_cast<BCUser>(context->insertNewObject("User"));
    ASSERT_TRUE(user);
    user->setValueForKey(core::Value(std::int64_t{42}), "identifier");
    user->setValueForKey(core::Value(*core::DateFormatter("yyyy-MM-dd HH:mm:ss").date("2013-09-15 08:00:00")),
                         "subscriptionDate");
    auto profile =
        KRProfileViewController::initWithUser(user, instance, radioDossierPage(), radiotest::sharedPlayers());
    openInCentre(profile);
    host().layout();
    auto subtitle = profile->profileHeaderViewController()->profileSubtitleButton();
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->currentTitle(), "Membre depuis septembre 2013");
    auto label = subtitle->titleLabel();
    ASSERT_TRUE(label);
    EXPECT_LE(label->sizeThatFits({0, 0}).width, label->bounds().width()) << "the line is cut";
    keepSnapshot("KRProfileViewController", "signed-in");
}

}  // namespace
