#pragma once
// The radio's wrappers of the news kit's screens (article list, article
// page, comments, profile) share one fixture: the development server's
// files served in place of 127.0.0.1:8642, the page tags recorded, the
// news instances listed, and a screen opened in the side panel's centre.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "platform/core/formats/DateFormatter.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/screens/account/BCLoginViewController.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "radio/core/tagging/AudienceTagger.h"
#include "radio/screens/news/KRDetailsArticleViewController.h"
#include "radio/screens/news/KRDossierViewController.h"
#include "radio/screens/account/KRLoginViewController.h"
#include "radio/screens/account/KRProfileViewController.h"
#include "radio/screens/news/KRListArticlesViewController.h"
#include "radio/screens/news/KRListCommentsViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"
#include "radio/screens/base/KRLook.h"
#include "tests/radio/screens/ScreenDependencies.h"
#include "tests/support/FixtureServer.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "news/services/service/BCClient.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace newswrapperstest {

class KRNewsWrappersTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("127.0.0.1", 8642)});
        services::AudienceTagger::sharedTagger().reset();
    }
    void TearDown() override {
        net::HTTPFetcher::setConnectToForTesting({});
        testsupport::ScenarioFixture::TearDown();
    }

    core::Ref<BCInstance> firstInstance() {
        auto instances = BCInstanceRemoteArrayController::create();
        bool done = false;
        instances->listObjectsWithCompletionBlock([&](bool, core::ErrorPtr) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return instances->arrangedObjects().empty() ? nullptr : instances->arrangedObjects()[0].objectAs<BCInstance>();
    }
    // The radio's dossier page over the shared players, as the side panel
    // hands it to a profile.
    static KRProfileViewController::DossierPage radioDossierPage() {
        return krscenarios::dossierPage(radiotest::sharedPlayers());
    }
    // In a navigation controller with the side panel's centre look.
    void openInCentre(const core::Ref<ui::ViewController>& screen) {
        open(screen, {.navigation = true});
        kr_customizeCentreNavigationBar(*navigationController());
        host().layout();
    }
    // The screen `name`'s scenario in `state`, its data from this server in
    // place of the news hosts' fixed address; the screen it made (at the root
    // of its navigation stack, if it has one), once ready.
    template <class Screen>
    core::Ref<Screen> openScreenScenario(std::string_view name, std::string_view state) {
        if (!openScenario(name, state, "http://127.0.0.1:8642") || !runUntilScenarioReady()) return nullptr;
        core::Ref<ui::ViewController> root = scenarioRoot();
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root))
            root = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
        host().layout();
        return std::dynamic_pointer_cast<Screen>(root);
    }

    // Whether the navigation bar's title is drawn white on the bar, as the
    // application draws it: in the picture, the title's strip (the bar less
    // its buttons' 80 points each side) holds white pixels and no dark one.
    ::testing::AssertionResult barTitleDrawnWhite() {
        const auto& bar = navigationController()->navigationBar();
        gfx::ImagePtr picture = host().snapshot(nullptr);
        if (!picture) return ::testing::AssertionFailure() << "no picture";
        gfx::Rect strip = bar->convertRectToView(bar->bounds(), nullptr);
        double scale = picture->scale();
        int white = 0, dark = 0;
        for (int y = static_cast<int>(strip.minY() * scale); y < static_cast<int>(strip.maxY() * scale); ++y)
            for (int x = static_cast<int>((strip.minX() + 80) * scale);
                 x < static_cast<int>((strip.maxX() - 80) * scale); ++x) {
                gfx::Color c = picture->pixelColor(x, y);
                if (c.red > 0.9 && c.green > 0.9 && c.blue > 0.9) ++white;
                if (c.red < 0.3 && c.green < 0.3 && c.blue < 0.3) ++dark;
            }
        if (white > 0 && dark == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << white << " white and " << dark << " dark pixels in the title's strip";
    }

    std::vector<std::string> pages() const {
        std::vector<std::string> out;
        for (const auto& tag : services::AudienceTagger::sharedTagger().sentTags())
            out.push_back(tag.page + "/" + tag.level2);
        return out;
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
};

}  // namespace newswrapperstest
