// A search of the first instance's articles, the text typed in the bar
// across the navigation bar and sent: ready once its answer is shown.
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
    .help = "results: \"e\" (every sample article) searched; empty: a text no article holds; TEXT: any text searched",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto navigation = bcscenarios::inNewsNavigation();
        navigation->navigationBar()->setTintColor(gfx::Color::white());
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<BCSearchViewController>>();
        // The named states search a text with every sample article, or none.
        std::string text = request.state == "results" ? "e" : request.state == "empty" ? "zzzz" : request.state;
        bcscenarios::withFirstInstance(request, [weak, shown, text](core::Ref<BCInstance> instance) {
            auto nav = weak.lock();
            if (!nav) return;
            auto search = BCSearchViewController::initWithInstance(instance);
            search->navigationItem()->setTitleView(search->searchBar());
            *shown = search;
            nav->setViewControllers({search}, false);
            // The bar across the navigation bar, as the hosts restyle it.
            auto bar = search->searchBar();
            gfx::Rect frame = bar->frame();
            frame.size.width = nav->navigationBar()->bounds().size.width - 16;
            bar->setFrame(frame);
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
        return {navigation, [shown] {
                    auto search = shown->lock();
                    if (!search || !search->isViewLoaded() || !search->searchHeaderTitleLabel()) return false;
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
