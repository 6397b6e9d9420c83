#pragma once
// What the scenarios share of the player family (defined in
// KRPlayerScenarioSupport.scenario.cpp; the applications never carry it).
//
// KRPlayerHostViewController: a plain radio screen holding the radio player
// where its host screens put it: the full player in the top 420 points (the
// home screen), the footer in the bottom 60 (the other screens). Its view
// fills the screen under the status and navigation bars. The one host of
// the player outside the application: its scenario, its tests and the
// screens bench use it.
//
//   auto player = KRRadioPlayerViewController::initWithMode(KRRadioPlayerModeFooter);
//   window->setRootViewController(std::make_shared<ui::NavigationController>(
//       std::make_shared<KRPlayerHostViewController>(player)));

#include "platform/ui/controllers/ViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

class KRPlayerHostViewController : public ui::ViewController {
public:
    explicit KRPlayerHostViewController(core::Ref<KRRadioPlayerViewController> player);
    void loadView() override;

    const core::Ref<KRRadioPlayerViewController>& player() const { return player_; }

private:
    core::Ref<KRRadioPlayerViewController> player_;
};
