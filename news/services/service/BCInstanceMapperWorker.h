#pragma once
// BCInstanceMapperWorker: maps an "instance" item of the news service to an
// Instance record. Its themas come under "items" and replace the stored ones;
// its article style sheet is at "modules" > "article" > "css_url" (the list
// decoder lends "modules" from the item's "tab_type" object).

#include "news/services/service/BCMapperWorker.h"

class BCInstanceMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCInstanceMapperWorker)

protected:
    std::string entityName() const override { return "Instance"; }
    const MappingTable& mappingTable() const override;
    void fillForm(HSModelForm& form, const RUDResource& resource) const override;
    bool buildRelations(const core::Dictionary& fields, const core::Value& cleanedIdentifier,
                        core::Dictionary& relations) const override;
};
