/*
 * Registers the Radio worker for "radio" resources and marks every mapped radio enabled.
 */
#include "radio/core/service/KRRadioMapperWorker.h"

CORE_DEFINE_CLASS(KRRadioMapperWorker, KRMapperWorker, [](core::ClassBuilder<KRRadioMapperWorker>& c) {
    c.protocols({"RUDMapperRegistration"});
    c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("radio"); });
})

const KRMapperWorker::MappingTable& KRRadioMapperWorker::mappingTable() const {
    // The service's "fetchProgram" and "fetchTrack" fields become the URLs for the current show
    // and track; "source" becomes sourceURL.
    static const MappingTable& table = *new MappingTable{{"title", "title"},
                                                         {"sourceURL", "source"},
                                                         {"currentShowURL", "fetchProgram"},
                                                         {"currentTrackURL", "fetchTrack"},
                                                         {"media", "media"}};
    return table;
}

// The fields are ignored: "enabled" is set to true after the table values, whatever the resource
// holds.
void KRRadioMapperWorker::fillForm(HSModelForm& form, const core::Dictionary&) const {
    form.setValueForFormProperty(core::Value(true), "enabled");
}
