#pragma once
// BCArticleMapperWorker: maps an "article" item of the news service to an
// Article record tied to its thema ("id_thema") and dossier
// ("id_world_index"), with its body: the paragraph items of "tab_format",
// each made "<article>_<item>" and given its "position" (0, 1, 2, ... over
// the paragraphs that map), which replace the stored paragraphs. The user's
// "read" flag and the notification count are local: a refresh never clears
// them.

#include "news/services/service/BCMapperWorker.h"

class BCArticleMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCArticleMapperWorker)

protected:
    std::string entityName() const override { return "Article"; }
    const MappingTable& mappingTable() const override;
    std::vector<std::string> excludedAttributes() const override { return {"read", "notificationCount"}; }
    bool buildRelations(const core::Dictionary& fields, const core::Value& cleanedIdentifier,
                        core::Dictionary& relations) const override;
};
