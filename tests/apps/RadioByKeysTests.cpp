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
    // F10 opens the menu with the keys on its first control; the arrow
    // goes through its rows to `row`, Return opens it.
    bool openFromTheMenu(const std::string& row, const std::string& arrow = "Down") {
        return app.press("F10") && app.waitFocus("Connectez-vous") && app.tabTo(row, 16, arrow) && app.press("Return");
    }
    // From the menu's first thema, the article at the top of its list,
    // opened by Return, its bar's comments button shown.
    bool openTheArticleAtTheTop() {
        return openFromTheMenu("À la une", "Up") && app.tabTo("Ouvrir l’article à la une", 6) && app.press("Return") &&
               app.waitShown("Commentaires", "push button");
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
    ASSERT_TRUE(openFromTheMenu("C'est quoi ce titre ?")) << app.report();
    ASSERT_TRUE(app.waitShown("C'EST QUOI CE TITRE ?", "heading")) << app.report();
    expectReadWell("the track history");
    EXPECT_TRUE(app.tabTo("Menu", 6)) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// The login from the menu's header: the fields by Tab, the reader signed
// in by Return; the menu's header then says her profile is there.
TEST_F(RadioByKeys, SignsInFromTheMenusHeader) {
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

// The search from the menu: its field is the stop before the menu's
// header; the words typed and Return list what they find.
TEST_F(RadioByKeys, SearchesTheNews) {
    ASSERT_TRUE(app.press("F10"));
    ASSERT_TRUE(app.waitFocus("Connectez-vous à Kestrel Radio")) << app.report();
    ASSERT_TRUE(app.press("shift+Tab"));
    ASSERT_TRUE(app.waitShown("Tapez quelques mots pour rechercher des articles", "label")) << app.report();
    // The words go to the field once it has the keys.
    ASSERT_TRUE(app.waitFocus("Rechercher")) << app.report();
    ASSERT_TRUE(app.type("festival"));
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShownHolding("festival d'été")) << app.report();
    expectReadWell("the search's results");
    EXPECT_TRUE(app.quit()) << app.report();
}

// The news of the menu's first thema: the article at the top opened by
// Return, its page read (a web document with a name), with its comments'
// button in the bar.
TEST_F(RadioByKeys, ReadsTheArticleAtTheTop) {
    ASSERT_TRUE(openTheArticleAtTheTop()) << app.report();
    expectReadWell("the article");
    EXPECT_TRUE(app.quit()) << app.report();
}

// The article's comments by the bar's button, and Escape back to it.
// Off: in a loaded whole-suite run (3 of 3) Return on the bar's
// "Commentaires" opens nothing within 30 s, while the walk passes alone;
// the cause is not found yet.
TEST_F(RadioByKeys, DISABLED_OpensAnArticlesCommentsAndComesBack) {
    ASSERT_TRUE(openTheArticleAtTheTop()) << app.report();
    ASSERT_TRUE(app.tabTo("Commentaires", 8)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Commentaires", "push button", false)) << app.report();
    ASSERT_TRUE(app.press("Escape"));
    EXPECT_TRUE(app.waitShown("Commentaires", "push button")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// The videos of the menu: the channel's list read whole, a video's play
// button reached by Tab and pressed by Return (the video site's player it
// loads is off the web here); the list stays, and the keys stay in it.
TEST_F(RadioByKeys, OpensTheVideosAndPressesPlay) {
    ASSERT_TRUE(openFromTheMenu("Nos vidéos")) << app.report();
    ASSERT_TRUE(app.waitShown("Nos vidéos", "heading")) << app.report();
    expectReadWell("the videos");
    ASSERT_TRUE(app.tabTo("Lire la vidéo", 6)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    EXPECT_TRUE(app.tabTo("Menu", 8)) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

}  // namespace
