#pragma once
// The screens kestrel-screens can open, by class name, each with the host
// screen that gives it its place (a player sits where its host screens put
// it) and the moment its picture is worth taking.
//
//   const screens::Entry* entry = screens::find("KRRadioPlayerViewController");
//   auto root = entry->make({.argument = "footer", .serverURL = url}, &error);

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace screens {

// What a screen is made with: the argument after its name and the base URL
// of the server its data comes from.
struct Request {
    std::string argument;
    std::string serverURL;
};

struct Entry {
    std::string name;
    // What the argument after the name may be ("full | footer").
    std::string arguments;
    // The root controller showing the screen; null with `error` set for a bad argument.
    std::function<core::Ref<ui::ViewController>(const Request& request, std::string* error)> make;
    // Whether the screen shows what it should (its data loaded); the
    // picture is taken then, or after the wait runs out.
    std::function<bool()> ready;
    // Whether the program hands the chosen radio to the shared radio player
    // (and tells the screens the radios were listed); a screen that plays
    // something else on the one audio player does without.
    bool playsRadio = true;
    // How long the window is left to draw once the screen is ready, before
    // its picture is taken: none for the toolkit's drawing (the screenshot
    // waits for the frame that draws every change); a web page's first
    // frame comes from the web engine's own process, after the page was
    // laid out, which nothing here can see.
    double settleSeconds = 0;
};

// Every screen, in the order `--list` prints them.
const std::vector<Entry>& catalog();
const Entry* find(const std::string& name);

}  // namespace screens
