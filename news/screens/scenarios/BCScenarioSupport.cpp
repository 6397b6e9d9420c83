/*
 * Builds the shared steps of the news screen scenarios. It makes the news navigation stack, then
 * lists the server's news instances and hands on the first, pointed at the server in use. On that
 * path sit a blocking variant that turns the main run loop, a scene builder that places a screen
 * once the instance arrives, an article lookup in the active thema's first page, and the sample
 * reader's login. Pure checks decide when a remote picture has nothing left to load. Failures are
 * reported through scenarios::reportFailure and stop the chain.
 */
#include "news/screens/scenarios/BCScenarioSupport.h"

#include <cstdlib>

#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ImageView.h"

namespace bcscenarios {

// The stack starts with a titled placeholder page, so the bar shows in the kit's colour and font
// before any screen data has been listed.
core::Ref<ui::NavigationController> inNewsNavigation() {
    auto standIn = std::make_shared<ui::ViewController>();
    standIn->setTitle("Brivo");
    auto navigation = std::make_shared<ui::NavigationController>(standIn);
    navigation->navigationBar()->setBarTintColor(bc_backgroundColor());
    navigation->navigationBar()->setTranslucent(false);
    navigation->navigationBar()->setTitleTextAttributes(
        core::Dictionary{{"NSFont", core::Value("MuseoSans-500 17")}, {"NSColor", core::Value("#FFFFFF")}});
    return navigation;
}

// Replaces the placeholder page at once, without animation, so `root` is the only page in the
// stack.
core::Ref<ui::NavigationController> inNewsNavigation(const core::Ref<ui::ViewController>& root) {
    auto navigation = inNewsNavigation();
    navigation->setViewControllers({root}, false);
    return navigation;
}

// Sets the shared client's host before listing, so both the listing and every later call of this
// client go to the server in use.
void withFirstInstance(const scenarios::Request& request, std::function<void(core::Ref<BCInstance>)> then,
                       std::function<void()> failed) {
    auto client = BCClient::sharedClient();
    client->setHostURL(core::URL::parse(request.serverURL));
    client->listInstance(
        [serverURL = request.serverURL, then, failed](const core::Value& result, core::ErrorPtr error) {
            // Reports the failure and then calls `failed`, if it was given. `then` is not called
            // on any failure path.
            auto fail = [&failed](const char* what, const core::ErrorPtr& reason) {
                scenarios::reportFailure(what, reason);
                if (failed) failed();
            };
            // An error, a non-array answer and an empty array all count as failures, so
            // `result.array()[0]` below is reached only when there is at least one element.
            if (error || !result.isArray() || result.array().empty())
                return fail("the news instances could not be listed", error);
            auto instance = result.array()[0].objectAs<BCInstance>();
            // Its first thema, whichever an earlier scene of this program
            // made active (the stored instance is the same object).
            if (instance) instance->setActiveThema(nullptr);
            // Fails both when the first element is not a BCInstance and when it has no thema to
            // make active.
            if (!instance || !instance->activeThema()) return fail("the first news instance has no thema", nullptr);
            // The instance's host is moved to the server in use, which is the host withArticle
            // later lists from.
            instance->setHostURL(core::URL::parse(serverURL));
            // The sample's style sheet names the fixed address too: a page waits
            // for its style sheet before it draws, so it comes from this server.
            if (auto css = instance->cssURL())
                instance->setCssURL(core::URL::parse(serverURL + (css->path().empty() ? "/" : css->path())));
            scenarios::reportStep("news " + instance->name() + ", thema " + instance->activeThema()->name());
            then(instance);
        });
}

// Turns the callback chain into a blocking call. `listed` and `answered` are shared so that the
// callbacks can still write to them if they outlive this frame.
core::Ref<BCInstance> firstInstanceNow(const scenarios::Request& request, std::string* error) {
    auto listed = std::make_shared<core::Ref<BCInstance>>();
    auto answered = std::make_shared<bool>(false);
    withFirstInstance(
        request,
        [listed, answered](core::Ref<BCInstance> instance) {
            *listed = std::move(instance);
            *answered = true;
        },
        [answered] { *answered = true; });
    // Returns when either callback has set `answered`, or when the limit of 30 passes; in the
    // second case `listed` is still null.
    core::RunLoop::main().runUntil([answered] { return *answered; }, 30);
    if (!*listed) *error = "the server's news instances could not be listed from " + request.serverURL;
    return *listed;
}

// Returns at once with the navigation stack. `place` runs later, when the instance is listed, and
// the scene's check turns true only once that screen's view is loaded.
scenarios::Scene placedScreen(
    const scenarios::Request& request,
    std::function<core::Ref<ui::ViewController>(ui::NavigationController&, const core::Ref<BCInstance>&)> place) {
    auto navigation = inNewsNavigation();
    // Both captures are weak: a pending listing does not keep the stack alive, and the readiness
    // check does not keep the placed screen alive.
    std::weak_ptr<ui::NavigationController> weak = navigation;
    auto shown = std::make_shared<std::weak_ptr<ui::ViewController>>();
    withFirstInstance(request, [weak, shown, place](core::Ref<BCInstance> instance) {
        if (auto nav = weak.lock()) *shown = place(*nav, instance);
    });
    return {navigation, [shown] {
                auto screen = shown->lock();
                return screen && screen->isViewLoaded();
            }};
}

// Asks for the active thema's first page only. An article beyond it is reported as missing, and
// `then` is not called.
void withArticle(const scenarios::Request& request, long identifier, std::function<void(core::Ref<BCArticle>)> then) {
    withFirstInstance(request, [identifier, then](core::Ref<BCInstance> instance) {
        BCClient::sharedClient()->listArticlesForThema(
            core::Value(instance->activeThema()->identifier()), instance->hostURL(), {{"de", 0u}, {"a", 15u}},
            [identifier, then](const core::Value& result, core::ErrorPtr error) {
                if (error || !result.isArray())
                    return scenarios::reportFailure("the thema's articles could not be listed", error);
                for (const auto& value : result.array()) {
                    auto article = value.objectAs<BCArticle>();
                    // Compares by integer value, so the identifier matches however the article's
                    // value is stored.
                    if (article && article->identifier().integerValue() == identifier) return then(article);
                }
                scenarios::reportFailure("no such article in the thema's first page", nullptr);
            });
    });
}

// Examples: "" or "data" give ManyCommentsArticle; "42" gives 42; "42x" fails because `end` stops
// at 'x'; "0" and "-3" fail the sign test.
bool articleArgument(const scenarios::Request& request, long* identifier, std::string* error) {
    if (request.state.empty() || request.state == "data" || request.state == "keyboard") {
        *identifier = bcscenarios::ManyCommentsArticle;
        return true;
    }
    char* end = nullptr;
    long value = std::strtol(request.state.c_str(), &end, 10);
    // If `end` has not moved, no digits were read, which covers "abc".
    if (end == request.state.c_str() || *end != '\0' || value <= 0) {
        *error = "the article is a positive number, not \"" + request.state + "\"";
        return false;
    }
    *identifier = value;
    return true;
}

void signInSampleReader(std::function<void()> then) {
    // Logged in even when a reader is remembered from an earlier run: the
    // server in use holds no session of it.
    BCClient::sharedClient()->loginWithOptions({{BCClientLoginKey, core::Value(bcscenarios::SampleLogin)},
                                                {BCClientPasswordKey, core::Value(bcscenarios::samplePassword())}},
                                               [then](bool granted, core::ErrorPtr error) {
                                                   // `then` runs only when access is granted; a refusal
                                                   // reports the error and ends the chain.
                                                   if (!granted)
                                                       return scenarios::reportFailure(
                                                           "the sample reader could not log in", error);
                                                   then();
                                               });
}

// When the picture is not yet shown, it has settled only if the controller has a URL and is no
// longer loading.
bool pictureSettled(const core::Ref<RIRemoteController>& controller, bool shown) {
    return shown || (controller && controller->url().isURL() && !controller->loading());
}

bool pictureLoaded(const core::Ref<RIRemoteController>& controller) {
    auto view = controller ? controller->imageView() : nullptr;
    // A view that still shows the placeholder image counts as not loaded.
    return view && view->image() &&
           view->image() != BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png");
}

// No controller or no URL means there is nothing to wait for, so the check answers true without
// looking at `shown`.
bool pictureSettledOrNone(const core::Ref<RIRemoteController>& controller, bool shown) {
    return !controller || !controller->url().isURL() || pictureSettled(controller, shown);
}

bool pictureSettledOrNone(const core::Ref<RIRemoteController>& controller) {
    return pictureSettledOrNone(controller, pictureLoaded(controller));
}

}  // namespace bcscenarios
