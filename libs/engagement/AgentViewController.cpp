/*
 * Turns a class name into an activity name by dropping a trailing "ViewController", and starts
 * that activity on the shared agent each time the view appears.
 */
#include "libs/engagement/AgentViewController.h"

#include "libs/engagement/EngagementAgent.h"

namespace engagement {

CORE_DEFINE_CLASS(engagement::AgentViewController, ui::ViewController)

std::string activityNameForClassName(std::string_view className) {
    constexpr std::string_view suffix = "ViewController";
    // The name must be strictly longer than the suffix, so "ViewController" on its own stays
    // whole.
    if (className.size() > suffix.size() && className.substr(className.size() - suffix.size()) == suffix)
        return std::string(className.substr(0, className.size() - suffix.size()));
    return std::string(className);
}

void AgentViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    Agent::sharedAgent()->startActivity(activityNameForClassName(className()), {});
}

}  // namespace engagement
