#pragma once
// BCThemaMapperWorker: maps a "thema" item of the news service to a Thema
// record. A thema without fields is a bare reference (from an article or a
// dossier) that writes only its identifier.

#include "news/services/service/BCMapperWorker.h"

class BCThemaMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCThemaMapperWorker)

protected:
    std::string entityName() const override { return "Thema"; }
    const MappingTable& mappingTable() const override;
    bool isReferenceWhenEmpty() const override { return true; }
};
