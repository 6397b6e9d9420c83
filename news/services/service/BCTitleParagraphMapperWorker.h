/*
 * Declares a paragraph worker whose only addition is the entity name, giving records named
 * "TitleParagraph_<article>_<item>".
 */
#pragma once
// BCTitleParagraphMapperWorker: the title paragraphs ("ptitre").

#include "news/services/service/BCParagraphMapperWorker.h"

class BCTitleParagraphMapperWorker : public BCParagraphMapperWorker {
    CORE_OBJECT(BCTitleParagraphMapperWorker)

protected:
    std::string entityName() const override { return "TitleParagraph"; }
};
