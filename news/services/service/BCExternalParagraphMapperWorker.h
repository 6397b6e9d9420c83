/*
 * Declares the paragraph worker whose records go to the ExternalParagraph entity, with the
 * paragraph base's mapping.
 */
#pragma once
// BCExternalParagraphMapperWorker: the external-content paragraphs ("pexterne").

#include "news/services/service/BCParagraphMapperWorker.h"

class BCExternalParagraphMapperWorker : public BCParagraphMapperWorker {
    CORE_OBJECT(BCExternalParagraphMapperWorker)

protected:
    std::string entityName() const override { return "ExternalParagraph"; }
};
