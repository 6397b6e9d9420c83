#include "news/services/model/BCTitleParagraph.h"

CORE_DEFINE_CLASS(BCTitleParagraph, BCParagraph, [](core::ClassBuilder<BCTitleParagraph>& c) {})
