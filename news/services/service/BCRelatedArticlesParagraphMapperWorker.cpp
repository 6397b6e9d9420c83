/*
 * Registers the worker for "particlerelative" paragraphs and adds one relation: the elements of
 * the "tab_data" array, mapped through mappedElements, become relatedArticleSet.
 */
#include "news/services/service/BCRelatedArticlesParagraphMapperWorker.h"

CORE_DEFINE_CLASS(BCRelatedArticlesParagraphMapperWorker, BCParagraphMapperWorker,
                  [](core::ClassBuilder<BCRelatedArticlesParagraphMapperWorker>& c) {
                      c.protocols({"RUDMapperRegistration"});
                      c.classFunction("supportedModelName",
                                      [](const core::Value&) { return core::Value("particlerelative"); });
                  })

bool BCRelatedArticlesParagraphMapperWorker::buildRelations(const core::Dictionary& fields, const core::Value&,
                                                            core::Dictionary& relations) const {
    const core::Value& related = fields.get("tab_data");
    if (related.isArray()) relations.set("relatedArticleSet", core::Value(mappedElements(related.array())));
    // Returns true whether or not "tab_data" is an array; without one, relatedArticleSet is not
    // set in relations.
    return true;
}
