#pragma once
// BCParagraphMapperWorker: the steps shared by the six paragraph workers
// (BCTitleParagraphMapperWorker, BCHTMLParagraphMapperWorker,
// BCMediaParagraphMapperWorker, BCListParagraphMapperWorker,
// BCExternalParagraphMapperWorker, BCRelatedArticlesParagraphMapperWorker).
// The article mapper hands each paragraph item over with the identifier
// "<article>_<item>" and the field "position"; the paragraph is stored as
// "<Entity>_<article>_<item>" (unique over all kinds), its content is the
// item's "data" and its contentType the item's model name, so a list keeps
// which of its three kinds it came as.

#include "news/services/service/BCMapperWorker.h"

class BCParagraphMapperWorker : public BCMapperWorker {
    CORE_OBJECT(BCParagraphMapperWorker)

protected:
    const MappingTable& mappingTable() const override;
    core::Value formIdentifier(const RUDResource& resource) const override;
    void fillForm(HSModelForm& form, const RUDResource& resource) const override;
};
