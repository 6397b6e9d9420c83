#pragma once
// BCListParagraphMapperWorker: the list paragraphs ("pliste", "ptop", "pflop").

#include "news/services/service/BCParagraphMapperWorker.h"

class BCListParagraphMapperWorker : public BCParagraphMapperWorker {
    CORE_OBJECT(BCListParagraphMapperWorker)

protected:
    std::string entityName() const override { return "ListParagraph"; }
};
