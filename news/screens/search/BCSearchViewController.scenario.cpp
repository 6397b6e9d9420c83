// The search of the first instance's articles, its bar the navigation
// bar's title view: nothing searched yet, ready once shown ("empty"); or a
// text typed and sent, ready once its answer is shown ("results": "e",
// which every sample article holds; any other state: that text).
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/screens/search/BCSearchViewController.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/SearchBar.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCSearchViewController",
    .family = "news/search",
    .states = {"results", "empty"},
    .freeState = true,
    .help = "results: \"e\" (every sample article) searched; empty: nothing searched yet; TEXT: any text searched",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto navigation = bcscenarios::inNewsNavigation();
        navigation->navigationBar()->setTintColor(gfx::Color::white());
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<BCSearchViewController>>();
        // "results" searches a text every sample article holds; "empty" none.
        bool typed = request.state != "empty";
        std::string text = request.state == "results" ? "e" : request.state;
        bcscenarios::withFirstInstance(
            request, [weak, shown, typed, text, standIns = request.standIns](core::Ref<BCInstance> instance) {
                auto nav = weak.lock();
                if (!nav) return;
                auto search = BCSearchViewController::initWithInstance(instance);
                search->navigationItem()->setTitleView(search->searchBar());
                if (standIns) standIns(*search);
                *shown = search;
                nav->setViewControllers({search}, false);
                if (!typed) return;
                // As typed, then the search button, with the field editing.
                std::weak_ptr<BCSearchViewController> typing = search;
                core::RunLoop::main().post([typing, text] {
                    auto screen = typing.lock();
                    if (!screen) return;
                    auto searchBar = screen->searchBar();
                    searchBar->becomeFirstResponder();
                    searchBar->setText(text);
                    screen->textDidChange(*searchBar, text);
                    screen->searchButtonClicked(*searchBar);
                });
            });
        return {navigation, [shown, typed] {
                    auto search = shown->lock();
                    if (!search || !search->isViewLoaded() || !search->searchHeaderTitleLabel()) return false;
                    if (!typed) return true;
                    // A search was sent and its answer is shown.
                    const auto& results = search->searchRemoteArrayController();
                    std::string title = search->searchHeaderTitleLabel()->text();
                    return results->query() && title != "RECHERCHE EN COURS POUR : " && !results->isSyncing() &&
                           search->searchHeaderTitleLabel()->alpha() == 1.0;
                }};
    },
    .playsRadio = false,
});

}  // namespace
