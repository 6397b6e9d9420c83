// The kit's left menu in the headless host: the themas of the selected
// instance under "SUR <NAME>", the news instances without the user's own
// feed, upper-cased, both highlighted in the instance's colour, the choices
// reported before the menu's own selection changes, and the two buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "news/screens/airmenu/BCInstanceMenuTableViewCell.h"
#include "news/screens/airmenu/BCLeftSideMenuViewController.h"
#include "news/screens/airmenu/BCMenuSectionHeaderView.h"
#include "news/screens/airmenu/BCThemaMenuTableViewCell.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/Paths.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/formats/Text.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/TableDrivers.h"
#include "tests/news/screens/KitShellTestSupport.h"
#include "tests/news/screens/NewsProgramScenarioTest.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

struct MenuRecorder : BCLeftSideMenuViewControllerDelegate {
    core::Ref<BCLeftSideMenuViewController> menu;
    std::vector<std::string> choices;
    void didSelectThema(BCLeftSideMenuViewController&, const core::Ref<BCThema>& thema) override {
        choices.push_back("thema " + thema->identifier() + " (menu had " + menu->selectedThema()->identifier() + ")");
    }
    void didSelectInstance(BCLeftSideMenuViewController&, const core::Ref<BCInstance>& instance) override {
        choices.push_back("instance " + instance->identifier().description() + " (menu had " +
                          menu->selectedInstance()->identifier().description() + ")");
    }
};

double contrast(gfx::Color a, gfx::Color b) { return gfx::Color::contrastRatio(a, b); }

// How different two colours look (alpha ignored): their distance in OKLab,
// 0 for the same colour, 1 from black to white; about 0.02 is the least
// that shows.
double difference(gfx::Color a, gfx::Color b) {
    auto x = a.oklab(), y = b.oklab();
    return std::hypot(x.lightness - y.lightness, x.a - y.a, x.b - y.b);
}

TEST(BCLeftSideMenuColours, TheDifferenceMeasuredIsOneFromBlackToWhiteAndAboutTwoHundredthsForAStepOfGrey) {
    EXPECT_NEAR(difference(gfx::Color::black(), gfx::Color::white()), 1, 1e-4);
    EXPECT_DOUBLE_EQ(difference(gfx::Color(0.2, 0.4, 0.6), gfx::Color(0.2, 0.4, 0.6, 0.1)), 0);
    EXPECT_NEAR(difference(*gfx::Color::fromHex("#DCDCDC"), *gfx::Color::fromHex("#D5D5D5")), 0.02, 0.005);
}

// Whether `color` has the hue of `base` (both grey, or the same hue in
// OKLab) and is no more colourful than it.
bool keepsTheHue(gfx::Color color, gfx::Color base) {
    auto lab = color.oklab(), given = base.oklab();
    double chroma = std::hypot(lab.a, lab.b), givenChroma = std::hypot(given.a, given.b);
    if (chroma > givenChroma + 1e-6) return false;
    if (givenChroma < 0.02) return chroma < 0.02;
    return std::abs(std::atan2(lab.b, lab.a) - std::atan2(given.b, given.a)) < 0.01;
}

std::string labelText(const core::Ref<ui::TableViewCell>& cell) {
    if (auto row = std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell)) return row->titleLabel()->text();
    if (auto row = std::dynamic_pointer_cast<BCInstanceMenuTableViewCell>(cell)) return row->titleLabel()->text();
    return "?";
}

class BCLeftSideMenuTest : public testsupport::ScenarioFixture {
protected:
    // The menu as its scenario shows it, over this test's two instances
    // (stored, and listed by its server), "Musique" chosen, this test's
    // recorder in the scenario's place.
    void SetUp() override {
        BCClient::resetSharedClient();
        instances = kittest::storeInstances(2);
        kittest::serveInstances(server, 2);
        ASSERT_TRUE(
            openScenario("BCLeftSideMenuViewController", "actu", server.baseURL(), [this](ui::ViewController& shown) {
                auto* chosen = dynamic_cast<BCLeftSideMenuViewController*>(&shown);
                if (!chosen) return;
                chosen->setDelegate(recorder);
                chosen->setSelectedThema(kittest::thema("11"));
            }));
        menu = std::dynamic_pointer_cast<BCLeftSideMenuViewController>(scenarioRoot());
        ASSERT_TRUE(menu);
        recorder->menu = menu;
        ASSERT_TRUE(runUntilScenarioReady());
        host().finishAnimations();
    }
    void TearDown() override {
        testsupport::ScenarioFixture::TearDown();
        BCClient::resetSharedClient();
    }
    core::Ref<ui::TableViewCell> cell(long section, long row) {
        return menu->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, section));
    }
    // The lightest colour of the menu's backdrop under the menu's width.
    gfx::Color lightestBackdrop() {
        auto backdrop = BCKitImageNamed("Light.png");
        EXPECT_TRUE(backdrop);
        gfx::Color lightest = gfx::Color::black();
        if (!backdrop) return lightest;
        double menuWidth = menu->view()->bounds().width() * backdrop->scale();
        for (int y = 0; y < backdrop->pixelHeight(); y += 2)
            for (int x = 0; x < std::min<int>(backdrop->pixelWidth(), static_cast<int>(menuWidth)); x += 2) {
                gfx::Color c = backdrop->pixelColor(x, y);
                if (c.red + c.green + c.blue > lightest.red + lightest.green + lightest.blue) lightest = c;
            }
        return lightest;
    }

    std::vector<core::Ref<BCInstance>> instances;
    core::Ref<BCLeftSideMenuViewController> menu;
    std::shared_ptr<MenuRecorder> recorder = std::make_shared<MenuRecorder>();
    testsupport::FixtureServer server;
};

TEST_F(BCLeftSideMenuTest, ListsTheInstancesThemasAndTheNewsInstancesWithoutTheUsersOwnFeed) {
    auto& table = *menu->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    ASSERT_EQ(table.numberOfRowsInSection(1), 2);
    EXPECT_EQ(labelText(cell(0, 0)), "À la une") << "thema names as stored";
    EXPECT_EQ(labelText(cell(0, 1)), "Musique");
    EXPECT_EQ(labelText(cell(1, 0)), "BRIVO ACTU") << "instance names upper-cased";
    EXPECT_EQ(labelText(cell(1, 1)), "BRIVO SPORT");
    auto heading = std::dynamic_pointer_cast<BCMenuSectionHeaderView>(menu->tableView()->headerViewForSection(0));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->titleLabel()->text(), "SUR BRIVO ACTU");
    auto second = std::dynamic_pointer_cast<BCMenuSectionHeaderView>(menu->tableView()->headerViewForSection(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->titleLabel()->text(), "");
}

// The menu as the program shows it (kestrel-screens
// BCLeftSideMenuViewController actu): the development server's first
// instance, its themas and its active one chosen, the other instances.
class BCLeftSideMenuProgramTest : public newstest::ProgramScenarioTest {};

TEST_F(BCLeftSideMenuProgramTest, TheProgramsMenuIsTheGolden) {
    ASSERT_TRUE(openScenarioAsTheProgramDoes("BCLeftSideMenuViewController", "actu"));
    ASSERT_TRUE(runUntilScenarioReady());
    host().finishAnimations();
    auto menu = std::dynamic_pointer_cast<BCLeftSideMenuViewController>(scenarioRoot());
    ASSERT_TRUE(menu && menu->selectedInstance() && menu->selectedThema());
    auto heading = std::dynamic_pointer_cast<BCMenuSectionHeaderView>(menu->tableView()->headerViewForSection(0));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->titleLabel()->text(), "SUR " + core::uppercasedText(menu->selectedInstance()->name()));
    EXPECT_GT(menu->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_GT(menu->tableView()->numberOfRowsInSection(1), 0);
    EXPECT_TRUE(matchesGolden("actu"));
    window()->setBackgroundColor(bc_menuBackgroundColor());  // the backdrop the container puts behind it
    keepSnapshot("actu");
}

TEST_F(BCLeftSideMenuTest, TheShownInstanceAndItsActiveThemaAreHighlightedInTheInstancesColour) {
    auto selected = menu->tableView()->indexPathsForSelectedRows();
    EXPECT_NE(std::find(selected.begin(), selected.end(), ui::IndexPath::forRow(0, 1)), selected.end());
    EXPECT_NE(std::find(selected.begin(), selected.end(), ui::IndexPath::forRow(1, 0)), selected.end());
    // The instance's green, lightened to read on the backdrop (the next test).
    gfx::Color green = *gfx::Color::fromHex("#8AB824");
    auto thema = std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell(0, 1));
    EXPECT_TRUE(keepsTheHue(thema->titleLabel()->textColor(), green));
    EXPECT_EQ(std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell(0, 0))->titleLabel()->textColor(),
              bc_menuCellTextColor());
    auto instance = std::dynamic_pointer_cast<BCInstanceMenuTableViewCell>(cell(1, 0));
    EXPECT_EQ(instance->selectionIndicatorView()->backgroundColor(),
              std::optional<gfx::Color>(thema->titleLabel()->textColor()));
    EXPECT_EQ(instance->titleLabel()->textColor(), bc_menuCellTextColor()) << "an instance's title keeps its grey";
}

// Whatever colour an instance has, its chosen thema's title and its chosen
// row's mark read at least 4.5:1 on the backdrop's lightest part: the
// instance's own colour when it reads so, else that colour made lighter (its
// hue kept), as little as reading needs.
TEST_F(BCLeftSideMenuTest, AChosenRowReadsOnTheBackdropWhateverTheInstancesColour) {
    const gfx::Color lightest = lightestBackdrop();
    struct Case {
        const char* colour;
        bool keptAsItIs;
    };
    const Case cases[] = {
        {"#27327E", false},  // dark blue, 1.4:1 as it is
        {"#8AB824", false},  // the kit's green, 2.8:1
        {"#000000", false},  // black
        {"#5A5D5D", false},  // the backdrop's own grey
        {"#E2001A", false},  // red
        {"#FFD700", true},   // a gold that reads as it is
        {"#FFFFFF", true},   // white
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        instances[1]->setValueForKey(core::Value(std::string(c.colour + 1)), "ambientColor");
        menu->reloadData();
        host().finishAnimations();
        host().layout();
        auto thema = std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell(0, 1));
        auto instance = std::dynamic_pointer_cast<BCInstanceMenuTableViewCell>(cell(1, 0));
        ASSERT_TRUE(thema && thema->isSelected() && instance && instance->isSelected());
        const gfx::Color shown = thema->titleLabel()->textColor();
        EXPECT_GE(contrast(shown, lightest), 4.5) << shown.hexString();
        if (!c.keptAsItIs) {
            EXPECT_LE(contrast(shown, lightest), 4.8) << shown.hexString() << " is lighter than reading needs";
        }
        EXPECT_TRUE(keepsTheHue(shown, *gfx::Color::fromHex(c.colour))) << shown.hexString() << " has another hue";
        EXPECT_EQ(shown == *gfx::Color::fromHex(c.colour), c.keptAsItIs) << shown.hexString();
        EXPECT_EQ(instance->selectionIndicatorView()->backgroundColor(), std::optional<gfx::Color>(shown));
    }
}

// In every instance's colours the chosen thema stands out from the others
// and reads: its title differs from theirs by at least MinimumDifference
// (a difference of colour that shows plainly: three times the least that
// shows, a third of Brivo Actu's green against the grey), and reads at
// least 4.5:1 on the backdrop's lightest part. The table holds the
// development server's instances (checked) and the radio's own colour,
// which an instance without one shows there.
struct InstanceColours {
    const char* name;
    const char* ambientColor;  // "": none, the application's ("app.color", the radio's red in tests)
};

class BCLeftSideMenuColoursTest : public BCLeftSideMenuTest, public testing::WithParamInterface<InstanceColours> {};

constexpr double MinimumDifference = 0.06;

TEST_P(BCLeftSideMenuColoursTest, TheChosenThemaStandsOutAndReads) {
    const InstanceColours& c = GetParam();
    instances[1]->setValueForKey(*c.ambientColor ? core::Value(std::string(c.ambientColor)) : core::Value(),
                                 "ambientColor");
    menu->reloadData();
    host().finishAnimations();
    host().layout();
    auto chosen = std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell(0, 1));
    auto other = std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell(0, 0));
    ASSERT_TRUE(chosen && chosen->isSelected() && other && !other->isSelected());
    const gfx::Color shown = chosen->titleLabel()->textColor(), unchosen = other->titleLabel()->textColor();
    EXPECT_GE(difference(shown, unchosen), MinimumDifference)
        << shown.hexString() << " against " << unchosen.hexString();
    EXPECT_GE(contrast(shown, lightestBackdrop()), 4.5) << shown.hexString();
    EXPECT_GE(contrast(unchosen, lightestBackdrop()), 4.5) << unchosen.hexString();
    window()->setBackgroundColor(bc_menuBackgroundColor());  // the backdrop the container puts behind it
    keepSnapshot(std::string("chosen-") + c.name);
}

const InstanceColours instanceColours[] = {
    {"BrivoActu", "#8AB824"},
    {"BrivoSport", "27327e"},
    {"TheRadiosOwn", ""},
};

INSTANTIATE_TEST_SUITE_P(Instances, BCLeftSideMenuColoursTest, testing::ValuesIn(instanceColours),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BCLeftSideMenuColours, TheTableHoldsEveryInstanceOfTheDevelopmentServer) {
    auto text = core::Paths::readFile(std::string(KESTREL_DEVSERVER_DATA) + "/actu/mobile/arbo/index.json");
    ASSERT_TRUE(text);
    core::Value listing = core::JSON::parse(*text);
    const core::Value& listed = listing["root_tab"]["instances"];
    ASSERT_TRUE(listed.isDictionary());
    ASSERT_FALSE(listed.dictionary().keys().empty());
    for (const auto& key : listed.dictionary().keys()) {
        const core::Value& instance = listed.dictionary()[key.string()];
        std::string colour = instance["ambient_color"].string();
        bool held = false;
        for (const auto& row : instanceColours) held = held || colour == row.ambientColor;
        EXPECT_TRUE(held) << instance["name"].string() << " (" << colour << ") is not in the table";
    }
}

// Every text of the menu that is not chosen reads on the menu's backdrop:
// 4.5:1 at least against its lightest part under the menu's width.
TEST_F(BCLeftSideMenuTest, UnchosenRowsAndButtonsAreReadableOnTheBackdrop) {
    const gfx::Color lightest = lightestBackdrop();
    std::vector<std::pair<std::string, gfx::Color>> texts{
        {"Mon flux", menu->myFluxButton()->titleColorForState(ui::ControlStateNormal)},
        {"Jeux concours", menu->contestButton()->titleColorForState(ui::ControlStateNormal)},
        {labelText(cell(0, 0)),
         std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell(0, 0))->titleLabel()->textColor()},
        {labelText(cell(1, 1)),
         std::dynamic_pointer_cast<BCInstanceMenuTableViewCell>(cell(1, 1))->titleLabel()->textColor()},
    };
    for (const auto& [text, color] : texts) EXPECT_GE(contrast(color, lightest), 4.5) << text;
}

TEST_F(BCLeftSideMenuTest, ChoicesAreReportedBeforeTheMenusOwnSelectionChanges) {
    ASSERT_TRUE(ui::testing::selectRow(host(), *menu->tableView(), ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(ui::testing::selectRow(host(), *menu->tableView(), ui::IndexPath::forRow(1, 1)));
    ASSERT_EQ(recorder->choices.size(), 2u);
    EXPECT_EQ(recorder->choices[0], "thema 10 (menu had 11)");
    EXPECT_EQ(recorder->choices[1], "instance 2 (menu had 1)");
    EXPECT_EQ(menu->selectedInstance(), instances[2]);
    // A new instance makes the thema list again, for it.
    EXPECT_EQ(menu->themaArrayController()->instance(), instances[2]);
}

TEST_F(BCLeftSideMenuTest, MyFeedReportsTheUsersOwnInstanceAndTheContestOpensTheSitesPageOutside) {
    host().tap(*menu->myFluxButton());
    ASSERT_EQ(recorder->choices.size(), 1u);
    EXPECT_EQ(recorder->choices[0], "instance -1 (menu had 1)");
    EXPECT_EQ(menu->selectedInstance(), instances[1]) << "the menu's own selection stays";

    host().tap(*menu->contestButton());
    const auto& opened = ui::Application::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].absoluteString(), BCLeftSideMenuViewController::contestURLString());
    // The contest page on the news host (the scenario's server), never the
    // bare key glued to the host.
    EXPECT_EQ(opened[0].absoluteString(), server.baseURL() + "/jeux-concours.html");
}

}  // namespace
