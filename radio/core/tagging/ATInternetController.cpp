#include "radio/core/tagging/ATInternetController.h"

#include <atomic>

#include "radio/core/tagging/AudienceTagger.h"

CORE_DEFINE_CLASS(ATInternetController, core::Object)

namespace {
std::atomic<ATInternetController::InterfaceIdiom> currentIdiom{ATInternetController::InterfaceIdiom::Unspecified};
}  // namespace

void ATInternetController::setInterfaceIdiom(InterfaceIdiom idiom) { currentIdiom = idiom; }

ATInternetController::InterfaceIdiom ATInternetController::interfaceIdiom() { return currentIdiom; }

void ATInternetController::markPage(const std::string& page, const std::string& subsite) {
    CORE_CHECK_THREAD(threadChecker_);
    auto& tagger = services::AudienceTagger::sharedTagger();
    // Set again before every tag: another part of the application may have
    // changed the shared tagger since the last one.
    tagger.setSiteIdentifier(interfaceIdiom() == InterfaceIdiom::Tablet ? TabletSiteIdentifier : PhoneSiteIdentifier);
    tagger.setCollectorSubdomain(CollectorSubdomain);
    tagger.sendTag({.level2 = subsite, .page = page});
}
