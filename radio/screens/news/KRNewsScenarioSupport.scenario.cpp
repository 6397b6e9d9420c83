// What the scenarios share of the news family: the radio's dossier page,
// declared with the rest in scenarios/KRScenarioSupport.h.
#include "news/services/model/BCInstance.h"
#include "radio/screens/news/KRDossierViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace krscenarios {

std::function<core::Ref<ui::ViewController>(std::string dossierIdentifier, const core::Ref<BCInstance>& instance)>
dossierPage(const KRScreenDependencies& dependencies) {
    return [dependencies](std::string dossierIdentifier, const core::Ref<BCInstance>& instance) {
        return KRDossierViewController::initWithDossier(std::move(dossierIdentifier), instance, dependencies);
    };
}

}  // namespace krscenarios
