#pragma once
// BCMediaParagraphMapperWorker: the image paragraphs ("pmedia"), stored as
// "MediaParagraph_<article>_<item>_<image id>" so that another image in the
// same place is another paragraph; without an image id the third part is
// left out.

#include "news/services/service/BCParagraphMapperWorker.h"

class BCMediaParagraphMapperWorker : public BCParagraphMapperWorker {
    CORE_OBJECT(BCMediaParagraphMapperWorker)

protected:
    std::string entityName() const override { return "MediaParagraph"; }
    const MappingTable& mappingTable() const override;
    core::Value formIdentifier(const RUDResource& resource) const override;
};
