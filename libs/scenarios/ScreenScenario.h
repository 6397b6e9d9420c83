#pragma once
// scenarios::ScreenScenario: how one screen is shown outside the
// application, registered once beside the screen (<Screen>.scenario.cpp)
// and read by the screens' test fixture, kestrel-screens and the screen
// benches: the host it needs (a navigation stack, the player's slot, a
// stand-in page under it), where its data comes from (the server it is
// given), its named states and when it is ready (its data and pictures
// shown).
//
//   // radio/screens/picker/KRRadioPickerViewController.scenario.cpp
//   const bool registered = scenarios::add({
//       .name = "KRRadioPickerViewController",
//       .family = "radio/picker",
//       .states = {"selected"},
//       .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene { ... },
//   });
//
//   const scenarios::ScreenScenario* scenario = scenarios::find("KRRadioPickerViewController");
//   scenarios::Scene scene = scenarios::make(*scenario, {.state = "selected", .serverURL = url}, &error);
//   window->setRootViewController(scene.root);
//   core::RunLoop::main().runUntil(scene.ready, 60);
//
// The libraries that hold scenarios register them at static
// initialisation: a program links them whole.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"

namespace ui {
class ViewController;
}

namespace scenarios {

// What a screen is made with: the state asked for ("" for the first of the
// scenario's states, or a free argument the scenario reads) and the base URL
// of the server its data comes from (a test's server, on loopback; the
// moment "now" is the one the caller pinned, as the screens' fixture does).
// `parts`, when given, are collaborators a test makes in place of the
// program's shared ones (a radio player controller over scripted audio
// players): a scenario hands its screens the part of the type they take
// (`part<T>()`), else the shared one. `standIns`, when set, is given each
// screen of the scene once, before it is shown, for the few things a test
// sets on the screen itself (its delegate, what it records); a program
// leaves both empty.
struct Request {
    std::string state{};
    std::string serverURL{};
    std::function<void(ui::ViewController& screen)> standIns{};
    std::vector<core::Ref<core::Object>> parts{};

    // The part of type T given, null when none is.
    template <class T>
    core::Ref<T> part() const {
        for (const auto& given : parts)
            if (auto typed = std::dynamic_pointer_cast<T>(given)) return typed;
        return nullptr;
    }
};

// A host that refuses every connection (the loopback's discard port): the
// server of a scenario's failure states.
inline constexpr const char* RefusingHostURL = "http://127.0.0.1:9";

// A screen made: the root controller to put in a window and whether the
// screen shows what its state should (asked between turns of the run loop;
// a check may also take the scenario's next step, such as opening the first
// article once the list shows).
// `screen`, when set, is the screen a host of the scenario's own adopts
// only once its view loads (the player's slot): the request's stand-ins
// meet it there first.
struct Scene {
    core::Ref<ui::ViewController> root;
    std::function<bool()> ready;
    core::Ref<ui::ViewController> screen{};
};

// The scene of most screens: `root` (the screen, or the navigation or shell
// holding it), ready once `screen` has loaded its view.
Scene readyOnceLoaded(core::Ref<ui::ViewController> root, const core::Ref<ui::ViewController>& screen);

struct ScreenScenario {
    // The screen's class.
    std::string name;
    // The screen's application and family ("radio/player", "news/dossier"):
    // its folder is <application>/screens/<family>, its goldens are
    // tests/fixtures/screens/<application>/<family>/<name>.<state>.json.
    std::string family{};
    // The named states, those of its goldens ("full.playing", "empty",
    // "error": a failure is the answer of a host that refuses the
    // connection); the first is the one made when none is asked for ("" when
    // the screen has nothing to choose).
    std::vector<std::string> states{""};
    // Whether the state may be any text the make function reads (an
    // article's number, a text to search), checked by the make function.
    bool freeState = false;
    // What the states show, for --list.
    std::string help{};
    // Makes the screen in its host, given the state (the first named one
    // when none was asked for); a null root with `error` set for a state the
    // screen cannot show.
    std::function<Scene(const Request& request, std::string* error)> make{};
    // Whether a program showing it hands the chosen radio to the shared
    // radio player (and tells the screens the radios were listed); a screen
    // that plays something else on the one audio player does without.
    bool playsRadio = true;
    // How long a window is left to draw once the screen is ready, before
    // its picture is taken: none for the toolkit's drawing; a web page's
    // first frame comes from the web engine's own process, after the page
    // was laid out, which nothing here can see.
    double settleSeconds = 0;
    // Whether a headless picture shows the screen (the headless host draws
    // no web page: a screen that is one page is blank there).
    bool drawsHeadless = true;
    // The named states that end on a web page (an article opened from its
    // list): as for drawsHeadless, their picture is the window's.
    std::vector<std::string> pageStates{};
};

// Registers `scenario`; answers true, for a file-level constant.
bool add(ScreenScenario scenario);
// Every scenario registered, by family then name.
const std::vector<ScreenScenario>& all();
// The scenario of the screen `name`, null when none is registered.
const ScreenScenario* find(std::string_view name);
// Makes the scenario's screen in the state asked for (its first named
// state when none is); a state it does not name (unless its state is free)
// is refused: a null root, with `error` set. The request's `standIns` is
// given every screen of the scene once: those the scenario made before it
// answered, before they show; one it makes later (a page pushed once its
// data is listed) when the scenario hands it to `request.standIns` before
// showing it, else at the next ready check that finds it in the scene.
Scene make(const ScreenScenario& scenario, const Request& request, std::string* error);

// What a scenario says of its steps, one line on stdout ("<name>: <text>"),
// and of a step that failed (its reason, or "none listed" for an empty
// answer) on stderr. The name is "scenario" unless the program sets its own.
void setReporterName(std::string name);
void reportStep(const std::string& text);
void reportFailure(const std::string& what, const core::ErrorPtr& error);

}  // namespace scenarios
