#pragma once
// BCTitleParagraph: a title inside an article's body ("ptitre"). Stored like
// every paragraph, but the article page shows the article's own title and
// never renders it, so it gives no HTML.

#include "news/services/model/BCParagraph.h"

class BCTitleParagraph : public BCParagraph {
    CORE_OBJECT(BCTitleParagraph)
};
