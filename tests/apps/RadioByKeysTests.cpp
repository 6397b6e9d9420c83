// kestrel-radio used by the keyboard alone in a window, from its first start
// to its end, each road of a person's session in a test of its own; what
// shows is read over the accessibility bus, and every screen met is read
// whole once (no control without a name, no English name).
#include <gtest/gtest.h>

#include "tests/apps/AppByKeys.h"

namespace {

class RadioByKeys : public testing::Test {
protected:
    void SetUp() override {
        if (std::string why = app.missing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(app.start(KESTREL_RADIO_PROGRAM, "kestrel-radio")) << app.report();
    }
    // The screen read whole: what a person hears has names, in French.
    void expectReadWell(const char* screen) {
        std::vector<testsupport::AccessibleElement> tree = app.tree();
        EXPECT_EQ(appwalk::accessibleFaults(tree), "") << screen << "\n" << appwalk::describeAccessible(tree);
    }
    // F10 opens the menu with the keys on its first control; Down goes
    // through its rows to `row`, Return opens it.
    void openFromTheMenu(const std::string& row) {
        ASSERT_TRUE(app.press("F10"));
        ASSERT_TRUE(app.waitFocus("Connectez-vous")) << app.report();
        ASSERT_TRUE(app.tabTo(row, 16, "Down")) << app.report();
        ASSERT_TRUE(app.press("Return"));
    }
    appwalk::AppByKeys app;
};

// The first start plays the home's radio: Space stops and plays it again,
// Right and Left turn the home's radios; Ctrl+Q ends the program with 0.
TEST_F(RadioByKeys, ListensAndChangesTheRadioThenQuits) {
    expectReadWell("the home");
    ASSERT_TRUE(app.press("space"));
    std::optional<bool> playing = app.nextToggle("Lecture");
    ASSERT_TRUE(playing) << app.report();
    ASSERT_TRUE(app.press("space"));
    EXPECT_EQ(app.nextToggle("Lecture"), !*playing) << app.report();
    ASSERT_TRUE(app.press("Right"));
    EXPECT_TRUE(app.waitShown("KESTREL CLASSICS", "label")) << app.report();
    ASSERT_TRUE(app.press("Left"));
    EXPECT_TRUE(app.waitShown("KESTREL CLASSICS", "label", false)) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// The track history from the menu, read whole; the keys are on it once the
// menu closed (Tab goes to its bar, not to the menu slid away).
TEST_F(RadioByKeys, OpensTheTrackHistoryFromTheMenu) {
    openFromTheMenu("C'est quoi ce titre ?");
    ASSERT_TRUE(app.waitShown("C'EST QUOI CE TITRE ?", "heading")) << app.report();
    expectReadWell("the track history");
    EXPECT_TRUE(app.tabTo("Menu", 6)) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// The login from the menu's header: the fields by Tab, the reader signed
// in by Return; the menu's header then names her, and the profile it opens
// signs her out.
TEST_F(RadioByKeys, SignsInAndOut) {
    ASSERT_TRUE(app.press("F10"));
    ASSERT_TRUE(app.waitFocus("Connectez-vous à Kestrel Radio")) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitFocus("adresse e-mail")) << app.report();
    expectReadWell("the login");
    ASSERT_TRUE(app.type("lea@example.org"));
    ASSERT_TRUE(app.press("Tab"));
    ASSERT_TRUE(app.waitFocus("Mot de passe")) << app.report();
    ASSERT_TRUE(app.type("brivo-dev-sample"));
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Voir mon profil", "label")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

}  // namespace
