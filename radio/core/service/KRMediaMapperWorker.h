#pragma once
// KRMediaMapperWorker: maps a "media" resource of the radio service to a Media record.
// The image descriptor of a show (nested in the show's item).

#include "radio/core/service/KRMapperWorker.h"

class KRMediaMapperWorker : public KRMapperWorker {
    CORE_OBJECT(KRMediaMapperWorker)

protected:
    std::string entityName() const override { return "Media"; }
    const MappingTable& mappingTable() const override;
    std::vector<std::string> excludedAttributes() const override { return {"id_galerie_media", "format"}; }
};
