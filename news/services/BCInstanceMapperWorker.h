#pragma once
// BCInstanceMapperWorker: maps a "instance" resource of the news service to an Instance record. An instance item
// carries its themas under "items" (they replace the stored ones) and its
// article style sheet at "modules" > "article" > "css_url".

#include "news/services/BCMapperWorker.h"

class BCInstanceMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCInstanceMapperWorker)

protected:
    std::string entityName() const override { return "Instance"; }
    const MappingTable& mappingTable() const override;
    void fillForm(HSModelForm& form, const RUDResource& resource) const override;
    bool buildRelations(const core::Dictionary& fields, const core::Value& cleanedIdentifier,
                        core::Dictionary& relations) const override;
};
