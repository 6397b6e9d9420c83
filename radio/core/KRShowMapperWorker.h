#pragma once
// KRShowMapperWorker: maps a "emission" resource of the radio service to a Show record.
// A mapped show is stored disabled: only a show list that returns it enables
// it again. Its podcasts and its image descriptor are mapped as relations.

#include "radio/core/KRMapperWorker.h"

class KRShowMapperWorker : public KRMapperWorker {
    CORE_OBJECT(KRShowMapperWorker)

protected:
    std::string entityName() const override { return "Show"; }
    const MappingTable& mappingTable() const override;
    void fillForm(HSModelForm& form, const core::Dictionary& fields) const override;
    bool buildRelations(const core::Dictionary& fields, core::Dictionary& relations,
                        core::ErrorPtr* error) const override;
};
