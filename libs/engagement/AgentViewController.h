#pragma once
// engagement::AgentViewController: the base of the screens' base view
// controllers. Each time its view appears (after the toolkit's own
// handling) it starts one activity on the shared agent, named after the
// screen's class less "ViewController", with no extra data. A screen that
// overrides viewDidAppear calls this one first. The class name is the
// registered one (core::Class), so each screen class declares CORE_OBJECT.
//
//   class KRBaseViewController : public engagement::AgentViewController { CORE_OBJECT(KRBaseViewController) ... };

#include <string>
#include <string_view>

#include "platform/ui/controllers/ViewController.h"

namespace engagement {

// "KRRadioPlayerViewController" gives "KRRadioPlayer"; a name that does not
// end with "ViewController", or is no longer than it, is kept whole.
std::string activityNameForClassName(std::string_view className);

class AgentViewController : public ui::ViewController {
    CORE_OBJECT(AgentViewController)
public:
    using ui::ViewController::ViewController;
    void viewDidAppear(bool animated) override;
};

}  // namespace engagement
