#pragma once
// KRTrackMapperWorker: maps a "radio_event" resource of the radio service to a Track record.
// A track refers to its radio by "id_radio"; a radio not yet stored is made
// holding only its identifier.

#include "radio/core/service/KRMapperWorker.h"

class KRTrackMapperWorker : public KRMapperWorker {
    CORE_OBJECT(KRTrackMapperWorker)

protected:
    std::string entityName() const override { return "Track"; }
    const MappingTable& mappingTable() const override;
    std::vector<std::string> excludedAttributes() const override { return {"c_origine", "id_radio_event", "id_media"}; }
    bool buildRelations(const core::Dictionary& fields, core::Dictionary& relations,
                        core::ErrorPtr* error) const override;
};
