#pragma once
// BCUserMapperWorker: maps a "membre" resource of the news service to an User record.

#include "news/services/BCMapperWorker.h"

class BCUserMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCUserMapperWorker)

protected:
    std::string entityName() const override { return "User"; }
    const MappingTable& mappingTable() const override;
};
