#pragma once
// BCCommentMapperWorker: maps a "diz" item of the news service to a Comment
// record. The comment's article is tied by the news web client after the list.

#include "news/services/service/BCMapperWorker.h"

class BCCommentMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCCommentMapperWorker)

protected:
    std::string entityName() const override { return "Comment"; }
    const MappingTable& mappingTable() const override;
};
