#pragma once
// KRShowMapperWorker: maps an "emission" resource of the radio service to a
// Show record, with its podcasts and its image descriptor as relations.
//
// A show is enabled only by a show list that returns it (the list corrects
// the flags after each page). The record leaves "enabled" alone: a new show
// starts disabled by the model's default, and a stored show keeps its flag,
// so that listing unchanged shows again changes and saves nothing.

#include "radio/core/service/KRMapperWorker.h"

class KRShowMapperWorker : public KRMapperWorker {
    CORE_OBJECT(KRShowMapperWorker)

protected:
    std::string entityName() const override { return "Show"; }
    const MappingTable& mappingTable() const override;
    std::vector<std::string> excludedAttributes() const override { return {"enabled"}; }
    bool buildRelations(const core::Dictionary& fields, core::Dictionary& relations,
                        core::ErrorPtr* error) const override;
};
