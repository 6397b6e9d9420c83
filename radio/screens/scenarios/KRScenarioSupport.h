#pragma once
// What the radio's screen scenarios share that needs no screen family: the
// radio's navigation stack, a client of the server in use, what the screens
// are handed (the request's parts, else the program's shared players: the
// scenarios stand in for the application that makes the screens), the
// stand-in page a pushed screen sits over and the check of a shown picture.
// What opens a family's screens sits beside that family
// (<family>/KR<Family>ScenarioSupport.h).

#include <functional>
#include <string>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"

class BCInstance;
class KRClient;
class KRVideoChannel;
struct KRScreenDependencies;
namespace ui {
class ImageView;
}

namespace krscenarios {

// `root` in a navigation stack whose bar has the radio's red and title font.
core::Ref<ui::NavigationController> inRadioNavigation(const core::Ref<ui::ViewController>& root);

// `root` in a navigation stack with the look of the side panel's centre
// (its opaque bar), as the radio shows its screens of the news kit.
core::Ref<ui::NavigationController> inCentreNavigation(const core::Ref<ui::ViewController>& root);

// Lists the server's news instances into the news store, as the
// application does at start-up (the menu's news section reads them there);
// `done` is called once the listing is over, listed or not. The listing
// keeps itself until then.
void listNewsInstances(const scenarios::Request& request, std::function<void()> done);

// The radios of the store, for a screen made at once around them: those
// it holds (a test's own), else the server's, listed into it as the
// application lists them at its first start (a program's fresh run), the
// run loop turned until the listing is over (listed or not). Answers
// whether it listed the server's.
bool listRadiosNowUnlessStored(const scenarios::Request& request);

// A radio client of the request's server.
core::Ref<KRClient> radioClient(const scenarios::Request& request);

// What the screens are handed: a client of the request's server, and the
// request's parts of the controllers' types (a test's own, over scripted
// audio players), else the program's shared ones, as the application hands
// them.
KRScreenDependencies dependencies(const scenarios::Request& request);

// The page a screen is pushed over when that page is not itself shown (the
// show page under a podcast's player): the radio's background under the bar.
class StandInPage : public ui::ViewController {
public:
    StandInPage();
    void viewDidLoad() override;
};

// The development server's video channel `identifier` of `type`
// (KRVideoChannelType), made in the radio's store when it is not there.
core::Ref<KRVideoChannel> videoChannel(const std::string& identifier, const std::string& title, long type);

// The radio's page of a news dossier, over `dependencies`, as the side panel
// hands it to a profile (KRProfileViewController::DossierPage). Defined
// beside the news family that holds that page
// (news/KRNewsScenarioSupport.scenario.cpp), so that the account's
// scenarios open it without including that family.
std::function<core::Ref<ui::ViewController>(std::string dossierIdentifier, const core::Ref<BCInstance>& instance)>
dossierPage(const KRScreenDependencies& dependencies);

// Whether `view` shows a picture other than the placeholder named.
bool imageShown(const core::Ref<ui::ImageView>& view, const char* placeholder);

}  // namespace krscenarios
