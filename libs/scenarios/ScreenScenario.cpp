#include "libs/scenarios/ScreenScenario.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/controllers/ViewController.h"

namespace scenarios {

namespace {

// Made on first use: the scenarios register from other files' static
// initialisation, in no fixed order.
std::vector<ScreenScenario>& registry() {
    static std::vector<ScreenScenario> scenarios;
    return scenarios;
}

std::string& reporterName() {
    static std::string name = "scenario";
    return name;
}

}  // namespace

Scene readyOnceLoaded(core::Ref<ui::ViewController> root, const core::Ref<ui::ViewController>& screen) {
    // The check holds the screen weakly, so it never keeps the screen alive and answers false once
    // the screen is gone.
    std::weak_ptr<ui::ViewController> shown = screen;
    return {std::move(root),
            [shown] {
                auto loaded = shown.lock();
                return loaded && loaded->isViewLoaded();
            },
            screen};
}

bool add(ScreenScenario scenario) {
    CORE_ASSERT(!scenario.name.empty() && scenario.make, "a screen scenario needs a name and a make function");
    CORE_ASSERT(find(scenario.name) == nullptr, "a second scenario for the screen %s", scenario.name.c_str());
    // A scenario without states gets the single state "", so states.front() in make always exists.
    if (scenario.states.empty()) scenario.states.push_back("");
    auto& scenarios = registry();
    // upper_bound keeps the vector sorted on insert, for example "news/dossier" before
    // "radio/picker", so all() needs no sort. A pointer returned by find stays valid only until
    // the next add.
    auto place = std::upper_bound(scenarios.begin(), scenarios.end(), scenario, [](const auto& a, const auto& b) {
        return a.family != b.family ? a.family < b.family : a.name < b.name;
    });
    scenarios.insert(place, std::move(scenario));
    return true;
}

const std::vector<ScreenScenario>& all() { return registry(); }

const ScreenScenario* find(std::string_view name) {
    for (const ScreenScenario& scenario : registry())
        if (scenario.name == name) return &scenario;
    return nullptr;
}

Scene make(const ScreenScenario& scenario, const Request& request, std::string* error) {
    Request asked = request;
    if (asked.state.empty()) asked.state = scenario.states.front();
    bool named = std::find(scenario.states.begin(), scenario.states.end(), asked.state) != scenario.states.end();
    // For example, with states {"", "selected"} and "foo" asked for, the error reads `<name> takes
    // no state or "selected", not "foo"`.
    if (!named && !scenario.freeState) {
        std::string states;
        for (const std::string& state : scenario.states)
            states += (states.empty() ? "" : " or ") + (state.empty() ? std::string("no state") : "\"" + state + "\"");
        *error = scenario.name + " takes " + states + ", not \"" + request.state + "\"";
        return {};
    }
    if (!request.standIns) return scenario.make(asked, error);
    // Each screen is handed over once, whichever way it is met first.
    auto handed = std::make_shared<std::set<const ui::ViewController*>>();
    auto standIns = request.standIns;
    asked.standIns = [handed, standIns](ui::ViewController& screen) {
        if (handed->insert(&screen).second) standIns(screen);
    };
    Scene scene = scenario.make(asked, error);
    // A null root is the scenario's refusal, returned with its error and left unwalked.
    if (!scene.root) return scene;
    auto handOver = asked.standIns;
    std::weak_ptr<ui::ViewController> root = scene.root;
    std::weak_ptr<ui::ViewController> held = scene.screen;
    // The walk is depth-first, and handOver skips screens already handed over.
    auto handAll = [handOver, root, held] {
        std::vector<ui::ViewController*> pending;
        if (auto shown = root.lock()) pending.push_back(shown.get());
        if (auto shown = held.lock()) pending.push_back(shown.get());
        while (!pending.empty()) {
            ui::ViewController* screen = pending.back();
            pending.pop_back();
            handOver(*screen);
            // A navigation stack's screens are its children.
            for (const auto& child : screen->childViewControllers()) pending.push_back(child.get());
            if (auto* presented = screen->presentedViewController()) pending.push_back(presented);
        }
    };
    handAll();
    if (scene.ready) {
        auto ready = std::move(scene.ready);
        scene.ready = [handAll, ready] {
            handAll();
            return ready();
        };
    }
    return scene;
}

void setReporterName(std::string name) { reporterName() = std::move(name); }

void reportStep(const std::string& text) {
    std::printf("%s: %s\n", reporterName().c_str(), text.c_str());
    // The flush keeps step lines in order with stderr output when stdout is piped.
    std::fflush(stdout);
}

void reportFailure(const std::string& what, const core::ErrorPtr& error) {
    std::fprintf(stderr, "%s: %s: %s\n", reporterName().c_str(), what.c_str(),
                 error ? error->localizedDescription().c_str() : "none listed");
}

}  // namespace scenarios
