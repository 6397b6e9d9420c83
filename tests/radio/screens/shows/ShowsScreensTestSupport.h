#pragma once
// The shows list's and a show's page's tests share one fixture: a real
// store and the fixture server answering the development server's shows
// and podcasts (tools/devserver/DevServerShows.cpp) at a fixed moment, the
// screens opened in a navigation controller with the radio's bar.

#include <gtest/gtest.h>

#include <atomic>
#include <string_view>
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRPodcastRemoteArrayController.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "radio/core/model/KRMedia.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "radio/core/tagging/AudienceTagger.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"
#include "radio/screens/shows/KRPodcastCell.h"
#include "radio/screens/shows/KRShowCellController.h"
#include "radio/screens/shows/KRShowDetailsViewController.h"
#include "radio/screens/shows/KRShowsListViewController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/radio/screens/ScreenDependencies.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerShows.h"

namespace showstest {

using Answer = testsupport::FixtureServer::Answer;

// The moment the sample podcasts' dates count back from, fixed so that the
// page shows the same dates on every run (2014-05-11 12:00 UTC).
constexpr std::time_t kSampleNow = 1399809600;

class KRShowsScreensTest : public testsupport::ScenarioFixture {
protected:
    KRShowsScreensTest() {
        devserver::installShows(server, server.baseURL(), [] { return kSampleNow; });
        client->setHostURL(core::URL::parse(server.baseURL()));
        services::AudienceTagger::sharedTagger().reset();
    }
    void TearDown() override {
        KRPodcastPlayerController::sharedInstance()->stop();
        KRPodcastPlayerController::sharedInstance()->setPodcast(nullptr);
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        // Listings under way end here, before this test's store goes away.
        runUntil([&] {
            auto list = shownList.lock();
            auto page = shownPage.lock();
            return (!list || !list->showRemoteArrayController()->isUpdating()) &&
                   (!page || !page->podcastsRemoteArrayController()->isUpdating());
        });
        testsupport::ScenarioFixture::TearDown();
    }

    void styleBar() {
        navigationController()->navigationBar()->setBarTintColor(kr_navigationBarColor());
        navigationController()->navigationBar()->setTranslucent(false);
        navigationController()->navigationBar()->setTitleTextAttributes(
            core::Dictionary{{"NSFont", core::Value("Gotham-Medium 17")}, {"NSColor", core::Value("#FFFFFF")}});
    }

    // The list as its scenario makes it, its shows from this server, or
    // ("error") from a host that refuses the connection.
    core::Ref<KRShowsListViewController> openList(std::string_view state = "list") {
        if (!openScenario("KRShowsListViewController", state, server.baseURL())) return nullptr;
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(scenarioRoot());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        auto list = std::dynamic_pointer_cast<KRShowsListViewController>(navigation->viewControllers().front());
        shownList = list;
        return list;
    }

    // A stored show of the development server's table, without podcasts;
    // its picture from the test's server.
    core::Ref<KRShow> storedShow(int identifier, const std::string& name, const std::string& description) {
        auto media =
            radiotest::insert("Media", {{"identifier", identifier * 10}, {"type", "emission"}, {"fingerprint", 1}});
        auto show = std::dynamic_pointer_cast<KRShow>(radiotest::insert("Show", {{"identifier", identifier},
                                                                                 {"name", name},
                                                                                 {"showDescription", description},
                                                                                 {"enabled", true},
                                                                                 {"media", media}}));
        show->media()->setHostURL(core::URL::parse(server.baseURL() + "/"));
        return show;
    }

    // The page as its scenario makes it: the server's first show (Early
    // Flight) with this test's one-sentence presentation and its picture from
    // this server; "podcasts", or "about" as chosen by its tab. Answers it
    // once its view is loaded.
    core::Ref<KRShowDetailsViewController> openDetails(std::string_view state) {
        auto ownData = [this](ui::ViewController& screen) {
            auto* page = dynamic_cast<KRShowDetailsViewController*>(&screen);
            if (!page) return;
            page->show()->setValueForKey(core::Value(EarlyFlightPresentation), "showDescription");
            page->show()->media()->setHostURL(core::URL::parse(server.baseURL() + "/"));
            shownPage = std::static_pointer_cast<KRShowDetailsViewController>(page->shared_from_this());
        };
        if (!openScenario("KRShowDetailsViewController", state, server.baseURL(), ownData)) return nullptr;
        if (!runUntil([&] {
                auto page = shownPage.lock();
                return page && page->isViewLoaded();
            }))
            return nullptr;
        return shownPage.lock();
    }
    static constexpr const char* EarlyFlightPresentation =
        "De la musique et des nouvelles pour bien commencer la journée.";

    core::Ref<KRShowDetailsViewController> openPage(const core::Ref<KRShow>& show) {
        auto players = radiotest::sharedPlayers();
        players.client = client;
        auto page = KRShowDetailsViewController::initWithShow(show, players);
        shownPage = page;
        open(page, {.navigation = true});
        styleBar();
        return page;
    }

    std::vector<std::string> rowNames(KRShowsListViewController& list) {
        host().layout();
        std::vector<std::string> names;
        long rows = list.tableView()->numberOfRowsInSection(0);
        for (long index = 0; index < rows; ++index)
            if (auto row = std::dynamic_pointer_cast<KRShowCellController>(
                    list.tableController()->cellControllerForRowAtIndexPath({0, index})))
                names.push_back(row->nameLabel()->text());
        return names;
    }

    std::vector<core::Ref<KRPodcastCell>> podcastRows(KRShowDetailsViewController& page) {
        host().layout();
        std::vector<core::Ref<KRPodcastCell>> rows;
        for (const auto& cell : page.tableView()->visibleCells())
            if (auto row = std::dynamic_pointer_cast<KRPodcastCell>(cell)) rows.push_back(row);
        return rows;
    }

    // A tap on segment `index`, as a person's finger lands on it.
    bool chooseSegment(ui::SegmentedControl& control, long index) {
        host().layout();
        gfx::Rect bounds = control.bounds();
        double width = bounds.width() / static_cast<double>(control.numberOfSegments());
        gfx::Point centre{bounds.minX() + width * (static_cast<double>(index) + 0.5), bounds.midY()};
        return host().tapAt(control.convertPointToView(centre, nullptr));
    }

    static std::size_t tagsNamed(const std::string& page) {
        std::size_t count = 0;
        for (const auto& tag : services::AudienceTagger::sharedTagger().sentTags()) count += tag.page == page;
        return count;
    }

    std::size_t requestsFor(const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : server.requests()) count += request.path.starts_with(path);
        return count;
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    core::Ref<KRClient> client = std::make_shared<KRClient>();
    std::weak_ptr<KRShowsListViewController> shownList;
    std::weak_ptr<KRShowDetailsViewController> shownPage;
};

}  // namespace showstest
