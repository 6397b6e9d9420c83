// kestrel-radio used by the keyboard alone in a window, from its first start
// to its end, each road of a person's session in a test of its own; what
// shows is read over the accessibility bus, and every screen met is read
// whole once (no control without a name, no English name).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // goes through its rows to `row`, Return opens it. The menu slides
    // away with the keyboard, which the reader hears go to the screen:
    // the next key's focus is the next one read.
    bool openFromTheMenu(const std::string& row, const std::string& arrow = "Down") {
        return app.press("F10") && app.waitFocus("Connectez-vous") && app.tabTo(row, 16, arrow) &&
               app.press("Return") && app.waitFocus("Écran");
    }
    // From the menu's first thema, the article at the top of its list
    // (once the list shows it), opened by Return, its bar's comments
    // button shown.
    bool openTheArticleAtTheTop() {
        return openFromTheMenu("À la une", "Up") && app.waitShown("Ouvrir l’article à la une", "push button") &&
               app.tabTo("Ouvrir l’article à la une", 6) && app.press("Return") &&
               app.waitShown("Commentaires", "push button");
    }
    // The login opened from the menu's header (read whole when `read`),
    // her address and password typed, Return.
    bool signIn(bool read = false) {
        if (!app.press("F10") || !app.waitFocus("Connectez-vous à Kestrel Radio") || !app.press("Return") ||
            !app.waitFocus("adresse e-mail"))
            return false;
        if (read) expectReadWell("the login");
        return app.type("lea@example.org") && app.press("Tab") && app.waitFocus("Mot de passe") &&
               app.type("brivo-dev-sample") && app.press("Return");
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
// in by Return; her profile shows, read whole, and the menu's header,
// opened by F10, says it is there.
TEST_F(RadioByKeys, SignsInFromTheMenusHeader) {
    ASSERT_TRUE(signIn(true)) << app.report();
    ASSERT_TRUE(app.waitShown("PROFIL", "heading")) << app.report();
    expectReadWell("the profile");
    ASSERT_TRUE(app.press("F10"));
    EXPECT_TRUE(app.waitFocus("Voir mon profil")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// Signed in (the login and the profile are read by the walk above), then
// out by the keys alone: the profile's settings button reached by Tab,
// "Déconnexion", the notice closed by Return; the menu's header then
// invites her to sign in again.
TEST_F(RadioByKeys, SignsInThenOutFromTheProfile) {
    ASSERT_TRUE(signIn()) << app.report();
    ASSERT_TRUE(app.waitShown("PROFIL", "heading")) << app.report();
    ASSERT_TRUE(app.tabTo("Réglages", 12)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("PARAMÈTRES", "heading")) << app.report();
    expectReadWell("the settings");
    ASSERT_TRUE(app.tabTo("Déconnexion", 12)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Vous avez été déconnecté")) << app.report();
    expectReadWell("the notice");
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Vous avez été déconnecté", "", false)) << app.report();
    ASSERT_TRUE(app.press("F10"));
    EXPECT_TRUE(app.waitFocus("Connectez-vous à Kestrel Radio")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// The search from the menu: its field is the stop before the menu's
// header, reached without opening anything; Return opens the search, and
// the words typed and Return list what they find.
TEST_F(RadioByKeys, SearchesTheNews) {
    ASSERT_TRUE(app.press("F10"));
    ASSERT_TRUE(app.waitFocus("Connectez-vous à Kestrel Radio")) << app.report();
    ASSERT_TRUE(app.press("shift+Tab"));
    ASSERT_TRUE(app.waitFocus("Rechercher")) << app.report();
    ASSERT_TRUE(app.press("Return"));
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
TEST_F(RadioByKeys, OpensAnArticlesCommentsAndComesBack) {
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

// The podcast's player, its episode of a minute playing: each test opens
// it, then plays, pauses, seeks and leaves it by the keys.
class RadioPodcastByKeys : public RadioByKeys {
protected:
    // The show "Night Glide" from the menu (its row seven down), the
    // episode of a minute at the top of its list (four stops on), opened by
    // Return; it plays by itself. The keys go at once, each row and stop
    // read by the reader as it passes.
    bool openTheLongEpisode() {
        return app.press("F10") && app.waitFocus("Connectez-vous") && app.press("Down Down Down Down Down Down Down") &&
               app.waitFocus("Night Glide") && app.press("Return") && app.waitFocus("Écran") &&
               app.press("Tab Tab Tab Tab") && app.waitFocus("ÉPISODE 2") && app.press("Return") &&
               until("playing", [](int at, bool paused) { return at >= 1 && !paused; });
    }
    // Reads the tree until it `holds`; false (a failure, with the tree)
    // when it never does.
    bool readUntil(const std::string& what,
                   const std::function<bool(const std::vector<testsupport::AccessibleElement>&)>& holds) {
        std::vector<testsupport::AccessibleElement> tree;
        if (testsupport::runUntil([&] { return holds(tree = app.tree(false)); }, 30)) return true;
        ADD_FAILURE() << "never shown: " << what << "\n" << appwalk::describeAccessible(tree);
        return false;
    }
    // Reads the player until its elapsed time (in seconds) and whether it
    // is paused (its play button can be pressed) `hold`; the time then.
    std::optional<int> until(const std::string& what, const std::function<bool(int, bool)>& hold) {
        std::optional<int> elapsed;
        bool held = readUntil(what, [&](const std::vector<testsupport::AccessibleElement>& tree) {
            elapsed.reset();
            bool paused = false;
            for (const testsupport::AccessibleElement& e : tree) {
                // "00:42", beside the remaining "-00:18".
                const std::string& t = e.name;
                auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
                if (e.role == "label" && t.size() == 5 && t[2] == ':' && digit(0) && digit(1) && digit(3) && digit(4))
                    elapsed = ((t[0] - '0') * 10 + (t[1] - '0')) * 60 + (t[3] - '0') * 10 + (t[4] - '0');
                paused = paused || (e.role == "push button" && e.name == "Lecture" && e.has("sensitive"));
            }
            return elapsed && hold(*elapsed, paused);
        });
        return held ? elapsed : std::nullopt;
    }
};

// Space pauses the episode and plays it on; Escape stops it and goes back
// to the show's list.
TEST_F(RadioPodcastByKeys, PlaysAndPausesAnEpisodeThenGoesBack) {
    ASSERT_TRUE(openTheLongEpisode()) << app.report();
    ASSERT_TRUE(app.press("space"));
    std::optional<int> stood = until("paused", [](int, bool paused) { return paused; });
    ASSERT_TRUE(stood) << app.report();
    ASSERT_TRUE(app.press("space"));
    ASSERT_TRUE(until("playing on", [&](int at, bool paused) { return at > *stood && !paused; })) << app.report();
    ASSERT_TRUE(app.press("Escape"));
    EXPECT_TRUE(readUntil("the show's list", [](const std::vector<testsupport::AccessibleElement>& tree) {
        bool list = false, player = false;
        for (const testsupport::AccessibleElement& e : tree) {
            list = list || (e.role == "list item" && e.name.find("ÉPISODE 2") != std::string::npos);
            player = player || (e.role == "push button" && e.name == "Arrêt");
        }
        return list && !player;
    })) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// Paused, the player read whole (it has no volume to change); Right seeks
// 10 s on and plays on from there, Left seeks 10 s back (the time only
// grows as it plays: less than it showed is a seek back).
TEST_F(RadioPodcastByKeys, SeeksAnEpisodeByTheArrows) {
    ASSERT_TRUE(openTheLongEpisode()) << app.report();
    ASSERT_TRUE(app.press("space"));
    std::optional<int> stood = until("paused", [](int, bool paused) { return paused; });
    ASSERT_TRUE(stood) << app.report();
    expectReadWell("the podcast's player");
    ASSERT_TRUE(app.press("Right"));
    std::optional<int> on = until("10 s on", [&](int at, bool) { return at >= *stood + 9; });
    ASSERT_TRUE(on) << app.report();
    ASSERT_TRUE(app.press("Left"));
    EXPECT_TRUE(until("10 s back", [&](int at, bool) { return at < *on - 3; })) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

}  // namespace
