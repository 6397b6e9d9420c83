#pragma once
// What the news kit's screen scenarios share: the kit's navigation stack
// with a stand-in page until the screen's data is listed, the server's
// first news instance (its hosts set to the server in use), an article of
// its active thema, the sample reader signed in, the signed-in reader's
// profile, and the checks of a loaded picture and a laid-out article page.
// What needs no screen is defined in BCScenarioSupport.cpp; what opens a
// family's screens beside that family (<family>/BC<Family>ScenarioSupport.scenario.cpp),
// so that this header names no screen family.

#include <functional>
#include <string>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/ui/controllers/NavigationController.h"

class BCArticle;
class BCBrivoListArticlesViewController;
class BCDossierViewController;
class BCListArticlesViewController;
class BCDetailsArticleViewController;
class BCInstance;
class BCListCommentsViewController;
class BCProfileViewController;
class RIRemoteController;

namespace bcscenarios {

// A news screen's navigation stack, its bar in the kit's colour, showing a
// stand-in page until the screen is made (its data listed) and set in its
// place.
core::Ref<ui::NavigationController> inNewsNavigation();
// The same stack with `root` at once.
core::Ref<ui::NavigationController> inNewsNavigation(const core::Ref<ui::ViewController>& root);

// A screen of the first instance that `place` sets into the navigation
// stack (and answers); ready once its view is loaded.
scenarios::Scene placedScreen(
    const scenarios::Request& request,
    std::function<core::Ref<ui::ViewController>(ui::NavigationController&, const core::Ref<BCInstance>&)> place);

// Lists the server's news instances and hands the first, its hosts and its
// style sheet moved to the server in use (the samples name the fixed
// address), to `then`; `failed`, when given, is called when none can be.
void withFirstInstance(const scenarios::Request& request, std::function<void(core::Ref<BCInstance>)> then,
                       std::function<void()> failed = {});
// The server's first news instance (as withFirstInstance gives it), the run
// loop turned until it is listed, for a screen made at once around it; null
// with `error` set when it cannot be listed.
core::Ref<BCInstance> firstInstanceNow(const scenarios::Request& request, std::string* error);
// The article `identifier` among the first page of the first instance's
// active thema, handed to `then`.
void withArticle(const scenarios::Request& request, long identifier, std::function<void(core::Ref<BCArticle>)> then);
// An article number from the state: the article with many comments for the
// named states (none, "data", "keyboard"); false with `error` set for anything but a positive number.
bool articleArgument(const scenarios::Request& request, long* identifier, std::string* error);
// The comment list of `article` as a news screen shows it.
core::Ref<BCListCommentsViewController> commentsOf(const core::Ref<BCArticle>& article);

// Logs the sample reader in on the server in use (a reader remembered from
// an earlier run has no session there), then calls `then`.
void signInSampleReader(std::function<void()> then);
// Shows the signed-in reader's profile as the root of `navigation`, its bar
// shown; answers the profile made. `standIns`, when set, is handed the
// profile (its data source and delegate the scenarios' own) before it shows.
core::Ref<BCProfileViewController> showProfile(const core::Ref<ui::NavigationController>& navigation,
                                               const core::Ref<BCInstance>& instance,
                                               const std::function<void(ui::ViewController&)>& standIns = {});
// Whether `profile` shows its followed dossiers.
bool profileShowsDossiers(const core::Ref<BCProfileViewController>& profile);

// The kit's own page of `article`, as the kit's pages are handed it to open
// an article.
core::Ref<ui::ViewController> kitArticlePage(const core::Ref<BCArticle>& article);

// Whether an article list has listed (or failed to list) its first page:
// loaded, not loading, its listing over. The kit application's list is its
// inner list's.
bool articlesListed(const core::Ref<BCListArticlesViewController>& list);
bool articlesListed(const core::Ref<BCBrivoListArticlesViewController>& list);
// Whether the list's header picture (its first article's) is shown or its
// load is over, wherever it comes from (the instance's media host); true
// when the header has none.
bool headerPictureSettled(const core::Ref<BCListArticlesViewController>& list);
// Whether the kit page's title logo is shown or its load is over; true
// for the user's own feed and while an instance has no media host (the
// name shows).
bool titleLogoSettled(const core::Ref<BCBrivoListArticlesViewController>& page);
// Whether a dossier page has listed (or failed to list) its articles.
bool dossierListed(const core::Ref<BCDossierViewController>& page);

// A picture's load is over: `shown`, or its fetch has ended without a
// picture (the samples' media name the fixed port 8642, which a server on
// another port does not serve). Either way the screen shows all it will.
bool pictureSettled(const core::Ref<RIRemoteController>& controller, bool shown);
// Whether the controller's picture is loaded (not the placeholder).
bool pictureLoaded(const core::Ref<RIRemoteController>& controller);
// Whether a screen has no picture left to wait for from `controller`: no
// controller or no URL, else the picture `shown` or its load over, wherever
// it comes from (the instance's media host as much as the server in use).
bool pictureSettledOrNone(const core::Ref<RIRemoteController>& controller, bool shown);
// The same, the picture shown once it is loaded (pictureLoaded).
bool pictureSettledOrNone(const core::Ref<RIRemoteController>& controller);

// Whether an article's page is shown, its page loaded in the web view and
// laid out by the engine: a script that measures the page has answered (a
// web engine starting in a fresh home builds its font cache before it lays
// the page out, long after the load finished). One check per scene.
class ArticlePageCheck {
public:
    bool operator()(const core::Ref<BCDetailsArticleViewController>& page);

private:
    std::weak_ptr<BCDetailsArticleViewController> measured_;
    std::shared_ptr<bool> answered_ = std::make_shared<bool>(false);
};

}  // namespace bcscenarios
