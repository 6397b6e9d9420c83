/*
 * Declares the paragraph worker whose records go to the HTMLParagraph entity.
 */
#pragma once
// BCHTMLParagraphMapperWorker: the HTML paragraphs ("p").

#include "news/services/service/BCParagraphMapperWorker.h"

class BCHTMLParagraphMapperWorker : public BCParagraphMapperWorker {
    CORE_OBJECT(BCHTMLParagraphMapperWorker)

protected:
    std::string entityName() const override { return "HTMLParagraph"; }
};
