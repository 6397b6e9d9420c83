#pragma once
// KRRadioMapperWorker: maps a "radio" resource of the radio service to a Radio record.
// Every radio the service lists is enabled.

#include "radio/core/service/KRMapperWorker.h"

class KRRadioMapperWorker : public KRMapperWorker {
    CORE_OBJECT(KRRadioMapperWorker)

protected:
    std::string entityName() const override { return "Radio"; }
    const MappingTable& mappingTable() const override;
    void fillForm(HSModelForm& form, const core::Dictionary& fields) const override;
};
