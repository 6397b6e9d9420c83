/*
 * Builds a controller over stored video channels, ordered by their order attribute. When the first
 * fetch finds no channel, it creates the three default channels in the same context and saves that
 * context. Titles and web addresses come from the main bundle's "Localizable" table.
 */
#include "radio/core/lists/KRVideoChannelArrayController.h"

#include "platform/core/files/Bundle.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRVideoChannel.h"

CORE_DEFINE_CLASS(KRVideoChannelArrayController, HSArrayController,
                  [](core::ClassBuilder<KRVideoChannelArrayController>& c) {
                      c.factory([] { return KRVideoChannelArrayController::create(); });
                  })

namespace {

// Looks the key up in the main bundle's "Localizable" table.
std::string localized(const char* key) { return core::Bundle::mainBundle()->localizedString(key, "", "Localizable"); }

}  // namespace

core::Ref<KRVideoChannelArrayController> KRVideoChannelArrayController::create() {
    auto controller = std::make_shared<KRVideoChannelArrayController>();
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    controller->setManagedObjectContext(context);
    controller->setEntityName("VideoChannel");
    controller->setSortDescriptors({store::SortDescriptor("order", true)});
    controller->setAutomaticallyRearrangesObjects(true);
    controller->setAutomaticallyPreparesContents(true);
    controller->fetch();
    // Any arranged channel, even a single one, skips the defaults.
    if (!controller->arrangedObjects().empty()) return controller;

    KRVideoChannel::getOrCreateVideoChannelWithIdentifier(YoutubeChannelIdentifier, localized("YouTube"),
                                                          core::Value(0), KRVideoChannelTypeList, context);
    auto live = KRVideoChannel::getOrCreateVideoChannelWithIdentifier(
        LiveChannelIdentifier, localized("Live"), core::Value(1), KRVideoChannelTypeWebsite, context);
    live->setWebsiteURLString(localized("Live.Website"));
    auto tv = KRVideoChannel::getOrCreateVideoChannelWithIdentifier(TVChannelIdentifier, localized("TV"),
                                                                    core::Value(2), KRVideoChannelTypeWebsite, context);
    tv->setWebsiteURLString(localized("TV.Website"));
    core::ErrorPtr ignored;
    // A failed save is not reported, and the controller is returned either way.
    context->save(&ignored);
    return controller;
}
