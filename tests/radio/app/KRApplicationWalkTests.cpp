// Two walks through the radio application as a person takes them, started
// by its delegate as the program starts it, in the headless host against
// the development server's files and news session: the player's controls
// after a sign-in and another radio, the menu and the profile after a
// sign-out. They test the application as a whole, not its start-up
// (KRBootstrapControllerTests.cpp).
#include <string>
#include <vector>

#include "libs/ads/AdCloseButton.h"
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/settings/BCSettingsViewController.h"
#include "news/services/model/BCUser.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/text/Label.h"
#include "radio/app/KRBootstrapController.h"
#include "radio/app/KestrelRadioAppDelegate.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/account/KRLoginViewController.h"
#include "radio/screens/account/KRProfileViewController.h"
#include "radio/screens/account/KRSettingsViewController.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shell/KRMenuViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "tests/radio/app/RadioAppTest.h"
#include "tests/radio/core/audio/ScriptedAudioPlayer.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

class KRApplicationWalkTest : public RadioAppTest {
protected:
    // The application started by its delegate as the program starts it, the
    // news session of the development server answering, the home playing
    // the radio it starts with through a scripted player (`players`, the
    // newest last), the start's ad closed by its cross as a person closes it.
    core::Ref<KRSideViewPanelController> startPlaying(std::vector<core::Ref<ScriptedAudioPlayer>>& players) {
        devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, devserver::samplePassword());
        useScriptedPlayers(*KRAudioController::sharedInstance(), players);
        delegate_ = std::make_shared<KestrelRadioAppDelegate>();
        auto app = ui::Application::sharedApplication();
        app->setDelegate(delegate_);
        if (!app->didFinishLaunching() ||
            !testsupport::runUntil([&] { return delegate_->bootstrap()->listingsInFlight() == 0; }))
            return nullptr;
        auto panel = std::dynamic_pointer_cast<KRSideViewPanelController>(delegate_->window()->rootViewController());
        if (!panel) return nullptr;
        host_->finishAnimations();
        auto home = homeOf(*panel);
        auto adDecided = [&] {
            const auto& ad = home->adInterstitial();
            return !ad || (ad->state() != ads::AdView::State::Idle && ad->state() != ads::AdView::State::Loading);
        };
        if (!home || !testsupport::runUntil(adDecided, 30)) return nullptr;
        if (const auto& ad = home->adInterstitial(); ad && ad->window()) {
            host_->layout();
            host_->tap(*ad->closeButton());
            host_->finishAnimations();
        }
        if (players.empty()) return nullptr;
        players.back()->becomeReady();
        return panel;
    }
    static core::Ref<KRHomeViewController> homeOf(KRSideViewPanelController& panel) {
        const auto& stack = panel.homeNavController()->viewControllers();
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<KRHomeViewController>(stack.front());
    }
    static core::Ref<ui::ViewController> centreOf(KRSideViewPanelController& panel) {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(panel.centerPanel());
        return navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front() : nullptr;
    }
    // The drawer opened, the menu's row tapped, the drawer closed again.
    bool chooseMenuRow(KRSideViewPanelController& panel, long section, long row) {
        panel.showLeftPanelAnimated(true);
        host_->finishAnimations();
        auto table = panel.menuVC()->tableView();
        table->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        host_->layout();
        auto cell = table->cellForRowAtIndexPath({section, row});
        bool tapped = cell && host_->tap(*cell);
        host_->finishAnimations();
        return tapped;
    }
    // The menu's header tapped ("Connectez-vous" while nobody is signed
    // in): the login it presents over the side panel.
    KRLoginViewController* openLoginFromTheMenu(KRSideViewPanelController& panel) {
        panel.showLeftPanelAnimated(true);
        host_->finishAnimations();
        host_->layout();
        if (!host_->tap(*panel.menuVC()->headerView())) return nullptr;
        host_->finishAnimations();
        return dynamic_cast<KRLoginViewController*>(panel.presentedViewController());
    }
    // The sample reader's name and password given to the login, which
    // connects; true once the reader is signed in and the login gone.
    bool signIn(KRSideViewPanelController& panel, KRLoginViewController& login) {
        host_->layout();
        login.loginViewController()->fill(
            {{"login", devserver::SampleLogin}, {"password", devserver::samplePassword()}});
        bool done = testsupport::runUntil(
            [&] { return BCUser::currentUser() != nullptr && panel.presentedViewController() == nullptr; }, 30);
        host_->finishAnimations();
        return done;
    }
    static std::string nowPlaying(const char* key) {
        core::Value value = media::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo().get(key);
        return value.isString() ? value.string() : std::string();
    }

    core::Ref<KestrelRadioAppDelegate> delegate_;
};

// A walk that came loose: the radio playing on the home, nobody signed in;
// the menu's "Connectez-vous"; the media key's play/pause while the login
// shows (the audio stops); the sign-in; the menu's first radio; Kestrel Jazz
// in the home's picker. The home's button shows stop only while the audio
// plays, and the desktop's controls name the radio and track that play, in
// the state the player is in.
TEST_F(KRApplicationWalkTest, TheHomesButtonAndTheMediaControlsFollowThePlayerAfterASignInAndAnotherRadio) {
    static std::vector<core::Ref<ScriptedAudioPlayer>> players;  // outlives the shared controller's factory
    players.clear();
    auto panel = startPlaying(players);
    ASSERT_TRUE(panel);
    using PlaybackState = media::NowPlayingInfoCenter::PlaybackState;
    const auto& center = media::NowPlayingInfoCenter::defaultCenter();
    const auto& radio = KRRadioPlayerController::sharedInstance();
    auto home = homeOf(*panel);
    const auto& button = home->trackPlayerViewController()->playButton();
    ASSERT_EQ(radio->state(), KRRadioPlayerStatePlaying);
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(center->playbackState(), PlaybackState::Playing);

    auto* login = openLoginFromTheMenu(*panel);
    ASSERT_TRUE(login) << "the menu's header presents the login";
    delegate_->receiveRemoteControlEvent(ui::EventSubtype::RemoteControlTogglePlayPause);
    EXPECT_EQ(radio->state(), KRRadioPlayerStateStopped);
    EXPECT_EQ(center->playbackState(), PlaybackState::Stopped);
    ASSERT_TRUE(signIn(*panel, *login));
    EXPECT_TRUE(std::dynamic_pointer_cast<KRProfileViewController>(centreOf(*panel))) << "the profile after the login";

    ASSERT_TRUE(chooseMenuRow(*panel, KRMenuViewController::SectionRadios, 0));
    ASSERT_EQ(panel->centerPanel(), panel->homeNavController());
    EXPECT_EQ(radio->state(), KRRadioPlayerStateStopped);
    EXPECT_FALSE(button->isSelected()) << "the stop square while nothing plays";

    auto picker = home->radioPickerViewController();
    const core::Array radios = picker->radioRemoteArrayController()->arrangedObjects();
    long jazz = -1;
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (radios[i].objectAs<KRRadio>()->title() == "Kestrel Jazz") jazz = static_cast<long>(i);
    ASSERT_GE(jazz, 0);
    host_->layout();
    auto cell = picker->collectionView()->cellForItemAtIndexPath({0, jazz});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(host_->tap(*cell));
    ASSERT_TRUE(radio->radio());
    EXPECT_EQ(radio->radio()->title(), "Kestrel Jazz");
    players.back()->becomeReady();
    ASSERT_EQ(radio->state(), KRRadioPlayerStatePlaying);
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(center->playbackState(), PlaybackState::Playing);
    EXPECT_TRUE(testsupport::runUntil(
        [&] {
            return nowPlaying(media::NowPlayingInfoCenter::AlbumTitleKey) == "Kestrel Jazz" &&
                   nowPlaying(media::NowPlayingInfoCenter::TitleKey) == "Slow Burn";
        },
        30))
        << "now playing: " << nowPlaying(media::NowPlayingInfoCenter::AlbumTitleKey) << " / "
        << nowPlaying(media::NowPlayingInfoCenter::TitleKey);

    // The button stops the audio, then plays it again, showing which it does.
    host_->layout();
    ASSERT_TRUE(host_->tap(*button));
    EXPECT_EQ(radio->state(), KRRadioPlayerStateStopped);
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(center->playbackState(), PlaybackState::Stopped);
    ASSERT_TRUE(host_->tap(*button));
    EXPECT_EQ(radio->state(), KRRadioPlayerStatePreparing);
    players.back()->becomeReady();
    EXPECT_EQ(radio->state(), KRRadioPlayerStatePlaying);
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(center->playbackState(), PlaybackState::Playing);
    KRAudioController::sharedInstance()->setPlayerFactory({});
}

// After Déconnexion the menu's header invites to sign in, as the profile
// does; signing in again from the profile lists the reader's dossiers on
// that same profile at once, and the header names the reader again.
TEST_F(KRApplicationWalkTest, AfterASignOutTheMenuInvitesToSignInAndANewSignInListsTheDossiersInPlace) {
    static std::vector<core::Ref<ScriptedAudioPlayer>> players;  // outlives the shared controller's factory
    players.clear();
    auto panel = startPlaying(players);
    ASSERT_TRUE(panel);
    auto menu = panel->menuVC();
    auto header = [&] { return menu->headerTitleLabel()->text() + " / " + menu->headerSubtitleLabel()->text(); };
    EXPECT_EQ(header(), "Connectez-vous / à Kestrel Radio");
    auto* login = openLoginFromTheMenu(*panel);
    ASSERT_TRUE(login);
    ASSERT_TRUE(signIn(*panel, *login));
    const std::string reader = BCUser::currentUser()->nameDescription();
    ASSERT_FALSE(reader.empty());
    EXPECT_EQ(header(), reader + " / Voir mon profil");
    auto profile = std::dynamic_pointer_cast<KRProfileViewController>(centreOf(*panel));
    ASSERT_TRUE(profile);
    auto table = profile->profileViewController()->tableView();
    auto dossiersListed = [&] {
        return table->numberOfSections() > 0 && table->numberOfRowsInSection(0) == 3 &&
               table->tableFooterView() == nullptr;
    };
    ASSERT_TRUE(testsupport::runUntil(dossiersListed, 30)) << "the sample reader follows three dossiers";

    // Déconnexion, in the settings the profile opens.
    host_->layout();
    ASSERT_TRUE(ui::testing::tapBarButtonItem(*host_, *profile->settingsButton()));
    host_->finishAnimations();
    auto* navigation = profile->navigationController();
    auto* settings = dynamic_cast<KRSettingsViewController*>(navigation->topViewController());
    ASSERT_TRUE(settings);
    host_->layout();
    ASSERT_TRUE(host_->tap(*settings->settingsViewController()->disconnectButton()));
    ASSERT_TRUE(testsupport::runUntil([&] { return navigation->topViewController() == profile.get(); }, 30));
    host_->finishAnimations();
    ASSERT_FALSE(BCUser::currentUser());
    EXPECT_EQ(profile->profileHeaderViewController()->state(), 1) << "the profile's not-connected view";
    EXPECT_EQ(header(), "Connectez-vous / à Kestrel Radio") << "the menu as the profile";
    // The notice of the sign-out, closed by its button.
    std::shared_ptr<ui::AlertView> notice;
    for (const auto& view : delegate_->window()->subviews())
        if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view)) notice = alert;
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Vous avez été déconnecté");
    ASSERT_TRUE(ui::testing::pressAlertButton(*host_, *notice, 0));
    host_->finishAnimations();

    // Signing in again from the profile's "à Kestrel Radio".
    host_->layout();
    ASSERT_TRUE(host_->tap(*profile->profileHeaderViewController()->notConnectedButton()));
    host_->finishAnimations();
    auto* again = dynamic_cast<KRLoginViewController*>(panel->presentedViewController());
    ASSERT_TRUE(again);
    ASSERT_TRUE(signIn(*panel, *again));
    EXPECT_EQ(centreOf(*panel), profile) << "the same profile";
    EXPECT_TRUE(testsupport::runUntil(dossiersListed, 30))
        << "rows: " << (table->numberOfSections() > 0 ? table->numberOfRowsInSection(0) : -1);
    EXPECT_EQ(header(), reader + " / Voir mon profil");
    KRAudioController::sharedInstance()->setPlayerFactory({});
}

}  // namespace
