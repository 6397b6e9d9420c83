/*
 * Registers BCParagraph as a store class with no extra properties and reads its article
 * relationship.
 */
#include "news/services/model/BCParagraph.h"

#include "news/services/model/BCArticle.h"

CORE_DEFINE_CLASS(BCParagraph, store::ManagedObject, [](core::ClassBuilder<BCParagraph>& c) {})

core::Ref<BCArticle> BCParagraph::article() const { return objectForKey<BCArticle>("article"); }
