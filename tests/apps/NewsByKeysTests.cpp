// kestrel-news used by the keyboard alone in a window, from its first start
// to its end, each road of a person's session in a test of its own; what
// shows is read over the accessibility bus, and every screen met is read
// whole once (no control without a name, no English name).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/apps/AppByKeys.h"

namespace {

class NewsByKeys : public testing::Test {
protected:
    void SetUp() override {
        if (std::string why = app.missing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(app.start(KESTREL_NEWS_PROGRAM, "kestrel-news")) << app.report();
    }
    // The screen read whole: what a person hears has names, in French.
    void expectReadWell(const char* screen) {
        std::vector<testsupport::AccessibleElement> tree = app.tree();
        EXPECT_EQ(appwalk::accessibleFaults(tree), "") << screen << "\n" << appwalk::describeAccessible(tree);
    }
    // The home's article at the top, reached by Tab and opened by Return;
    // its bar's comments button shown.
    bool openTheArticleAtTheTop() {
        return app.tabTo("Ouvrir l’article à la une", 8) && app.press("Return") &&
               app.waitShown("Commentaires", "push button");
    }
    // Into the article's page, the screen's last stop (Shift+Tab from no
    // focus), then Tab through its links (the page's, read by the focus the
    // reader hears, not in the screen's tree) until the link named `link`
    // has the keys.
    bool tabInThePageTo(const std::string& link) {
        if (!app.tabTo("Page web", 4, "shift+Tab")) return false;
        for (int i = 0; i < 8; ++i) {
            if (!app.press("Tab")) return false;
            // The first Tab into the page gives the focus to the page itself,
            // which the reader does not hear: the next Tab goes on after a
            // short while.
            if (app.waitFocus(link, 2)) return true;
        }
        return false;
    }
    // The login from the bar's profile button (read whole when `read`),
    // her user name and password typed, Return.
    bool signIn(bool read = false) {
        if (!app.tabTo("Profil", 6) || !app.press("Return") || !app.waitFocus("Nom d'utilisateur ou adresse e-mail"))
            return false;
        if (read) expectReadWell("the login");
        return app.type("lea") && app.press("Tab") && app.waitFocus("Mot de passe") && app.type("brivo-dev-sample") &&
               app.press("Return");
    }
    appwalk::AppByKeys app;
};

// The first start shows the home pager read whole; Tab reaches its bar and
// the article at the top, Return opens it with its comments' button, and
// Ctrl+Q ends the program with 0.
TEST_F(NewsByKeys, OpensTheArticleAtTheTopThenQuits) {
    expectReadWell("the home");
    ASSERT_TRUE(openTheArticleAtTheTop()) << app.report();
    expectReadWell("the article");
    EXPECT_TRUE(app.quit()) << app.report();
}

// The article's comments by the bar's button, read whole; Escape goes back
// to the article and Alt+Left to the home.
TEST_F(NewsByKeys, ReadsAnArticlesCommentsAndGoesBackHome) {
    ASSERT_TRUE(openTheArticleAtTheTop()) << app.report();
    ASSERT_TRUE(app.tabTo("Commentaires", 8)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Commentaires", "heading")) << app.report();
    expectReadWell("the comments");
    ASSERT_TRUE(app.press("Escape"));
    ASSERT_TRUE(app.waitShown("Commentaires", "push button")) << app.report();
    ASSERT_TRUE(app.press("alt+Left"));
    EXPECT_TRUE(app.waitShown("Ouvrir l’article à la une", "push button")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// The article's dossier by its link in the page, reached by Tab and opened
// by Return; its page read whole, and Escape back to the article.
TEST_F(NewsByKeys, OpensTheArticlesDossierAndLeavesIt) {
    ASSERT_TRUE(openTheArticleAtTheTop()) << app.report();
    ASSERT_TRUE(tabInThePageTo("Festivals")) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("S'abonner", "push button")) << app.report();
    expectReadWell("the dossier");
    ASSERT_TRUE(app.press("Escape"));
    EXPECT_TRUE(app.waitShown("Commentaires", "push button")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// The pager of the news instances turned by the arrows: Right to the next
// instance (its logo read by its name; its thema lists nothing), Left back,
// Left again to the reader's own feed, which asks her to sign in.
TEST_F(NewsByKeys, TurnsTheInstancesWithTheArrows) {
    ASSERT_TRUE(app.press("Right"));
    ASSERT_TRUE(app.waitShown("Brivo Sport", "image")) << app.report();
    ASSERT_TRUE(app.waitShown("Aucun article pour le moment.", "label")) << app.report();
    expectReadWell("the second instance");
    ASSERT_TRUE(app.press("Left"));
    ASSERT_TRUE(app.waitShown("Ouvrir l’article à la une", "push button")) << app.report();
    ASSERT_TRUE(app.press("Left"));
    ASSERT_TRUE(app.waitShown("SE CONNECTER", "push button")) << app.report();
    expectReadWell("the reader's own feed");
    EXPECT_TRUE(app.quit()) << app.report();
}

// The side menu opened by F10 with the keys on its first button, read
// whole; Down to a thema, Return shows it (the menu slides away); F10
// again, and Escape closes it.
TEST_F(NewsByKeys, OpensAThemaFromTheSideMenuThenClosesIt) {
    ASSERT_TRUE(app.press("F10"));
    ASSERT_TRUE(app.waitFocus("Mon flux")) << app.report();
    expectReadWell("the side menu");
    ASSERT_TRUE(app.tabTo("Musique", 8, "Down")) << app.report();
    ASSERT_TRUE(app.press("Return"));
    // The thema's one article is at the top; the home's second one is gone.
    ASSERT_TRUE(app.waitShown("La billetterie est ouverte, il y a 1 jour", "list item", false)) << app.report();
    ASSERT_TRUE(app.waitShown("Ouvrir l’article à la une", "push button")) << app.report();
    ASSERT_TRUE(app.press("F10"));
    ASSERT_TRUE(app.waitFocus("Mon flux")) << app.report();
    ASSERT_TRUE(app.press("Escape"));
    ASSERT_TRUE(app.waitShown("Mon flux", "push button", false)) << app.report();
    EXPECT_TRUE(app.waitShown("Menu", "push button")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// The search by the bar's button: the field has the keys at once, the
// words typed list what they find, read whole; Escape cancels the search.
TEST_F(NewsByKeys, SearchesTheArticlesThenCancels) {
    ASSERT_TRUE(app.tabTo("Rechercher", 6)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Tapez quelques mots pour rechercher des articles", "label")) << app.report();
    ASSERT_TRUE(app.type("festival"));
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShownHolding("festival d'été")) << app.report();
    expectReadWell("the search's results");
    ASSERT_TRUE(app.press("Escape"));
    ASSERT_TRUE(app.waitShown("Annuler", "push button", false)) << app.report();
    EXPECT_TRUE(app.waitShown("Rechercher", "push button")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

// Signed in from the bar's profile button: the login first, read whole,
// her user name and password typed; her profile then shows, read whole.
TEST_F(NewsByKeys, SignsInFromTheProfileButton) {
    ASSERT_TRUE(signIn(true)) << app.report();
    ASSERT_TRUE(app.waitShown("Réglages", "push button")) << app.report();
    expectReadWell("the profile");
    EXPECT_TRUE(app.quit()) << app.report();
}

// Signed in (the login and the profile are read by the walk above, the
// settings by the screens' table of kestrel-screens), then
// out by the keys alone: the profile's settings button, "Déconnexion" and
// the notice closed by Return; the profile button then asks for the login
// again.
TEST_F(NewsByKeys, SignsInThenOutFromTheProfile) {
    ASSERT_TRUE(signIn()) << app.report();
    ASSERT_TRUE(app.waitShown("Réglages", "push button")) << app.report();
    ASSERT_TRUE(app.tabTo("Réglages", 8)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Déconnexion", "push button")) << app.report();
    // Its last two stops: "Déconnexion", then "Désinscription".
    ASSERT_TRUE(app.tabTo("Déconnexion", 4, "shift+Tab")) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Vous avez été déconnecté")) << app.report();
    ASSERT_TRUE(app.press("Return"));
    ASSERT_TRUE(app.waitShown("Vous avez été déconnecté", "", false)) << app.report();
    ASSERT_TRUE(app.tabTo("Profil", 6)) << app.report();
    ASSERT_TRUE(app.press("Return"));
    EXPECT_TRUE(app.waitShown("Mot de passe", "text")) << app.report();
    EXPECT_TRUE(app.quit()) << app.report();
}

}  // namespace
