#pragma once
// BCUserMapperWorker: maps a "membre" item of the news service to a User
// record.

#include "news/services/service/BCMapperWorker.h"

class BCUserMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCUserMapperWorker)

protected:
    std::string entityName() const override { return "User"; }
    const MappingTable& mappingTable() const override;
};
