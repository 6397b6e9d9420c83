// What the scenarios share of the dossier family: whether a dossier's page
// has listed its articles.
#include "news/screens/scenarios/BCScenarioSupport.h"

#include "news/screens/dossier/BCDossierViewController.h"

namespace bcscenarios {

bool dossierListed(const core::Ref<BCDossierViewController>& page) {
    return page && page->isViewLoaded() && page->state() != ui::ContentStateLoading &&
           (!page->articlesRemoteArrayController() || !page->articlesRemoteArrayController()->isSyncing());
}

}  // namespace bcscenarios
