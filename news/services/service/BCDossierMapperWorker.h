#pragma once
// BCDossierMapperWorker: maps a "world" item of the news service to a Dossier
// record tied to its thema ("id_thema"). A dossier without fields is a bare
// reference (from an article) that writes only its identifier. The user's
// "read" flag is local: a refresh never clears it.

#include "news/services/service/BCMapperWorker.h"

class BCDossierMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCDossierMapperWorker)

protected:
    std::string entityName() const override { return "Dossier"; }
    const MappingTable& mappingTable() const override;
    std::vector<std::string> excludedAttributes() const override { return {"read"}; }
    bool isReferenceWhenEmpty() const override { return true; }
    bool buildRelations(const core::Dictionary& fields, const core::Value& cleanedIdentifier,
                        core::Dictionary& relations) const override;
};
