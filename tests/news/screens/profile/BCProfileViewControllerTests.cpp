// The profile and its header in the headless host against the development
// server's news session: the sample reader's three followed dossiers under
// the connected header; unfollowing the second, then tapping the new second
// row, unfollows the dossier that row shows; the header's two states and
// the profile emptied by a logout; a header-less profile.
#include <gtest/gtest.h>

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/dossier/BCDossierCellController.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileSectionHeaderView.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/testing/TableDrivers.h"
#include "tests/news/screens/account/AccountScreensTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Path of the unfollow request: unfollowed() picks out the recorded requests sent to it, and the
// refused-unfollow test makes the server answer it with a 500.
constexpr const char* UnfollowPath = "/like/api/delete";

// The profile's data source and delegates in the scenario's place: the
// header it gives (made for the reader signed in when the profile asks),
// the dossiers chosen and the header's button taps.
class Host : public BCProfileViewControllerDataSource,
             public BCProfileViewControllerDelegate,
             public BCProfileHeaderViewControllerDelegate,
             public std::enable_shared_from_this<Host> {
public:
    // Returned by answersHeaderViewController(); set to false, the profile is not asked for a
    // header, so its header view stays empty and headerViewController() is null.
    bool givesHeader = true;
    // The last header built; each request for a header replaces it, and it stays null if the
    // profile never asks.
    core::Ref<BCProfileHeaderViewController> header;
    // Identifiers of the chosen dossiers, in the order they were chosen.
    std::vector<std::string> selected;
    // Counts taps from both the connected header's subtitle button and the not-connected button,
    // since both reach didTapProfileButton.
    int profileTaps = 0;

    bool answersHeaderViewController() const override { return givesHeader; }
    core::Ref<ui::ViewController> headerViewControllerForProfileViewController(BCProfileViewController&) override {
        // A fresh header on every request, so a header kept from an earlier request is no longer
        // the one shown.
        header = BCProfileHeaderViewController::create();
        auto user = BCUser::currentUser();
        // With nobody signed in, the content is an empty value rather than a null user.
        header->userObjectController()->setContent(user ? core::Value(user) : core::Value());
        // shared_from_this() needs this Host to be owned by a shared_ptr, as the fixture's owner
        // is; on a Host not owned that way it throws std::bad_weak_ptr.
        header->setDelegate(shared_from_this());
        return header;
    }
    bool answersDidSelectDossier() const override { return true; }
    void didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>& dossier) override {
        selected.push_back(dossier->identifier());
    }
    bool answersDidTapProfileButton() const override { return true; }
    void didTapProfileButton(BCProfileHeaderViewController&, ui::Button*) override { ++profileTaps; }
};

// The row's name: its two-line label.
ui::Button* findButton(ui::View& view) {
    // Depth-first, the view itself first. removeButton() takes the first button in a cell's
    // subview order as the remove button, so a button placed earlier in a cell would be picked
    // instead.
    if (auto* button = dynamic_cast<ui::Button*>(&view)) return button;
    for (const auto& sub : view.subviews())
        if (auto* found = findButton(*sub)) return found;
    return nullptr;
}

class BCProfileTest : public accounttest::AccountScreenTest {
protected:
    // The profile as its scenario shows it, at the root of the kit's
    // navigation, the instance's data from this server, this test's host
    // in the scenario's place: "dossiers" (the sample reader logged in
    // first, ready once the followed dossiers are listed) or "notConnected"
    // (nobody signed in).
    bool openProfile(std::string_view state) {
        // The hook runs on the shown controller and wires this test's host only when that
        // controller is a profile. Doing it here, before readiness, lets the profile ask the host
        // for its header while it opens.
        if (!openScenario("BCProfileViewController", state, server.baseURL(), [this](ui::ViewController& shown) {
                if (auto* profile = dynamic_cast<BCProfileViewController*>(&shown)) {
                    profile->setDataSource(owner);
                    profile->setDelegate(owner);
                }
            }))
            return false;
        if (!runUntilScenarioReady()) return false;
        // The profile is expected at the root, the navigation's first controller.
        screen = std::dynamic_pointer_cast<BCProfileViewController>(navigationController()->viewControllers().front());
        // Copied only after the scenario is ready; it is null when the host gives no header.
        header = owner->header;
        return screen != nullptr;
    }
    // Only section 0 is counted; the profile's dossiers are all in that one section.
    long rows() { return screen->tableView()->numberOfRowsInSection(0); }
    std::vector<std::string> shownDossiers() {
        std::vector<std::string> names;
        // Each row is scrolled into view before its cell controller is read, so that its label is
        // filled. A missing controller or label adds an empty string, which keeps the result the
        // same length as rows().
        for (long row = 0; row < rows(); ++row) {
            ui::testing::scrollTableToRow(host(), *screen->tableView(), ui::IndexPath(0, row));
            auto controller = std::dynamic_pointer_cast<BCDossierCellController>(
                screen->tableController()->cellControllerForRowAtIndexPath(ui::IndexPath(0, row)));
            names.push_back(controller && controller->titleLabel() ? controller->titleLabel()->text() : std::string());
        }
        return names;
    }
    ui::Button* removeButton(long row) {
        // Scrolls first so that a cell exists for the row; a null cell gives a null button, which
        // the tests assert against.
        ui::testing::scrollTableToRow(host(), *screen->tableView(), ui::IndexPath(0, row));
        auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row));
        return cell ? findButton(*cell) : nullptr;
    }
    std::vector<std::string> unfollowed() {
        std::vector<std::string> identifiers;
        // Requests are scanned in the order they were sent, so the result keeps the order of the
        // unfollows. For example, after three removals it is 502, 503, 501.
        for (const auto& request : server.requests())
            if (request.path == UnfollowPath)
                identifiers.push_back(newstest::formFields(request.body).get("id_type").string());
        return identifiers;
    }
    // Compared by identity: the table's footer must be the profile's own footer view, not merely
    // some footer.
    bool footerShown() { return screen->tableView()->tableFooterView() == screen->footerView(); }

    core::Ref<BCProfileViewController> screen;
    core::Ref<BCProfileHeaderViewController> header;
    // Made with make_shared so that shared_from_this() works; the fixture is built again for each
    // test, so every test starts with a clean host.
    std::shared_ptr<Host> owner = std::make_shared<Host>();
};

TEST_F(BCProfileTest, TheSampleReadersDossiersShowUnderTheConnectedHeader) {
    ASSERT_TRUE(openProfile("dossiers"));
    // Waits until the server's three followed dossiers are listed, then drains the loop and
    // finishes animations so that the cells and header are settled.
    ASSERT_TRUE(runUntil([&] { return rows() == 3; }));
    testsupport::drainMainLoop();
    host().finishAnimations();
    // Names in row order: rows 0 to 2.
    EXPECT_EQ(shownDossiers(), (std::vector<std::string>{"Festivals", "Salles de concert", "Nouveaux talents"}));
    EXPECT_FALSE(footerShown());
    EXPECT_EQ(header->state(), BCProfileHeaderViewController::StateConnected);
    EXPECT_EQ(header->titleHeaderLabel()->text(), "Lea Martin");
    EXPECT_EQ(header->profileSubtitleButton()->title(), "Voir mon flux");
    EXPECT_EQ(header->view()->superview(), screen->headerView().get());
    EXPECT_TRUE(header->isObservingUserLogout());
    EXPECT_FALSE(header->isObservingUserLogin());
    auto title = std::dynamic_pointer_cast<BCProfileSectionHeaderView>(
        screen->tableController()->viewForHeaderInSection(*screen->tableView(), 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->titleLabel()->text(), "MES ABONNEMENTS");
    // The pictures of the reader and of the dossiers, from the server.
    ASSERT_TRUE(runUntil([&] {
        // An image counts as loaded only when it has no bundled image name and is not the
        // placeholder, so a placeholder still showing keeps the wait going.
        auto loaded = [](const core::Ref<RIRemoteController>& loader) {
            auto image = loader && loader->imageView() ? loader->imageView()->image() : nullptr;
            return image && ui::nameOfImage(image).empty() &&
                   image != BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png");
        };
        if (!loaded(header->profileRemoteImageController())) return false;
        for (long row = 0; row < rows(); ++row) {
            auto controller = std::dynamic_pointer_cast<BCDossierCellController>(
                screen->tableController()->cellControllerForRowAtIndexPath(ui::IndexPath(0, row)));
            if (!controller || !loaded(controller->remoteImageController())) return false;
        }
        return true;
    }));
    EXPECT_TRUE(matchesGolden("dossiers"));
    keepSnapshot("dossiers");

    // Row 2, "Nouveaux talents", reports identifier 503, the same dossier the next test unfollows
    // through the new second row.
    ASSERT_TRUE(ui::testing::selectRow(host(), *screen->tableView(), ui::IndexPath(0, 2)));
    EXPECT_EQ(owner->selected, std::vector<std::string>{"503"});
    ASSERT_TRUE(host().tap(*header->profileSubtitleButton()));
    EXPECT_EQ(owner->profileTaps, 1);
}

TEST_F(BCProfileTest, UnfollowingTheSecondOfThreeThenTappingTheNewSecondRowUnfollowsTheDossierItShows) {
    ASSERT_TRUE(openProfile("dossiers"));
    ASSERT_TRUE(runUntil([&] { return rows() == 3; }));
    testsupport::drainMainLoop();

    // Row 1 shows "Salles de concert", dossier 502.
    auto* second = removeButton(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->currentTitle(), "SUPPRIMER");
    ASSERT_TRUE(host().tap(*second));
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(second->currentTitle(), "EN COURS ...");
    EXPECT_FALSE(second->isUserInteractionEnabled()) << "untouchable until the answer";
    // A second tap while the button is disabled; unfollowed() below lists 502 only once, so this
    // tap sent no request.
    host().tap(*second);
    ASSERT_TRUE(runUntil([&] { return rows() == 2; }));
    testsupport::drainMainLoop();
    // Only one unfollow, for the dossier the tapped row showed.
    EXPECT_EQ(unfollowed(), std::vector<std::string>{"502"});
    EXPECT_EQ(shownDossiers(), (std::vector<std::string>{"Festivals", "Nouveaux talents"}));

    // The new second row shows 503: its button unfollows 503.
    auto* next = removeButton(1);
    // The row now at index 1 must not keep the selected, disabled state that the earlier tap left
    // on the previous row's button.
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isSelected());
    EXPECT_TRUE(next->isUserInteractionEnabled());
    ASSERT_TRUE(host().tap(*next));
    ASSERT_TRUE(runUntil([&] { return rows() == 1; }));
    testsupport::drainMainLoop();
    // 503 follows 502, showing that the tap went to the dossier the row now displays, not to the
    // one it displayed before.
    EXPECT_EQ(unfollowed(), (std::vector<std::string>{"502", "503"}));
    EXPECT_EQ(shownDossiers(), std::vector<std::string>{"Festivals"});
    EXPECT_FALSE(footerShown());

    // The last one: the list is empty and the footer comes in.
    ASSERT_TRUE(host().tap(*removeButton(0)));
    // Removing the last row brings in the footer; the order 502, 503, 501 shows that "Festivals"
    // is 501.
    ASSERT_TRUE(runUntil([&] { return rows() == 0; }));
    EXPECT_TRUE(footerShown());
    EXPECT_EQ(unfollowed(), (std::vector<std::string>{"502", "503", "501"}));
}

TEST_F(BCProfileTest, ARefusedUnfollowKeepsTheRowAndShowsTheAlert) {
    ASSERT_TRUE(openProfile("dossiers"));
    ASSERT_TRUE(runUntil([&] { return rows() == 3; }));
    testsupport::drainMainLoop();
    // Every later unfollow gets an empty JSON body with status 500.
    server.answer(UnfollowPath, newstest::json("{}", 500));
    auto* first = removeButton(0);
    ASSERT_TRUE(host().tap(*first));
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), "Échec de la suppression");
    EXPECT_EQ(shownAlert()->message(), "Un problème est survenu");
    EXPECT_EQ(shownAlert()->buttonTitleAtIndex(0), "Fermer");
    // After the refusal the row stays, and its button is back to unselected and touchable.
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(first->isUserInteractionEnabled());
    EXPECT_FALSE(first->isSelected());
}

TEST_F(BCProfileTest, TheHeaderFollowsLoginAndLogoutAndALogoutEmptiesTheProfile) {
    ASSERT_TRUE(openProfile("notConnected"));
    host().finishAnimations();
    EXPECT_EQ(header->state(), BCProfileHeaderViewController::StateNotConnected) << "nobody signed in";
    EXPECT_EQ(header->disconnectedView()->superview(), header->view().get());
    EXPECT_EQ(header->connectedView()->superview(), nullptr);
    // Fully visible at once, with no fade-in.
    EXPECT_DOUBLE_EQ(header->disconnectedView()->alpha(), 1.0) << "shown without animation";
    // Only the point sizes of the two title labels are compared.
    EXPECT_EQ(header->notConnectedTitleHeaderLabel()->font()->pointSize(),
              header->titleHeaderLabel()->font()->pointSize());
    EXPECT_TRUE(header->isObservingUserLogin());
    EXPECT_EQ(header->notConnectedButton()->currentTitle(), "à Kestrel Actualités") << "the news application's name";
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(footerShown());
    // With nobody signed in, the profile has no remote array for dossiers.
    EXPECT_EQ(screen->userDossiersRemoteArrayController(), nullptr);
    EXPECT_TRUE(matchesGolden("notConnected"));
    keepSnapshot("notConnected");
    ASSERT_TRUE(host().tap(*header->notConnectedButton()));
    EXPECT_EQ(owner->profileTaps, 1);

    // The state turns to connected as soon as the sign-in completes; the connected view is
    // attached only once the animations finish.
    ASSERT_TRUE(signInSampleReader());
    EXPECT_EQ(header->state(), BCProfileHeaderViewController::StateConnected);
    host().finishAnimations();
    EXPECT_EQ(header->connectedView()->superview(), header->view().get());
    EXPECT_EQ(header->titleHeaderLabel()->text(), "Lea Martin");
    EXPECT_TRUE(header->isObservingUserLogout());

    bool loggedOut = false;
    // The logout goes through the shared client; waiting for its completion lets the header's
    // observer and the profile react before the checks.
    BCClient::sharedClient()->logoutCompletion([&](bool, core::ErrorPtr) { loggedOut = true; });
    ASSERT_TRUE(runUntil([&] { return loggedOut; }));
    EXPECT_EQ(header->state(), BCProfileHeaderViewController::StateNotConnected);
    host().finishAnimations();
    EXPECT_DOUBLE_EQ(header->disconnectedView()->alpha(), 1.0);
    EXPECT_EQ(header->connectedView()->superview(), nullptr);
    // The logout clears the profile's user and empties its list, which brings the footer back.
    EXPECT_EQ(screen->user(), nullptr);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(footerShown());
}

TEST_F(BCProfileTest, AHostWithoutAHeaderLeavesTheHeaderEmpty) {
    // Set before opening, because the profile asks whether the host gives a header while it opens.
    owner->givesHeader = false;
    ASSERT_TRUE(openProfile("dossiers"));
    EXPECT_TRUE(screen->headerView()->subviews().empty());
    EXPECT_EQ(screen->headerViewController(), nullptr);
    // The dossiers still load without a header.
    ASSERT_TRUE(runUntil([&] { return rows() == 3; }));
}

}  // namespace
