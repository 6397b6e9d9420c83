/*
 * Registers the HTML paragraph worker for the "p" model name; its mapping is that of
 * BCParagraphMapperWorker.
 */
#include "news/services/service/BCHTMLParagraphMapperWorker.h"

CORE_DEFINE_CLASS(BCHTMLParagraphMapperWorker, BCParagraphMapperWorker,
                  [](core::ClassBuilder<BCHTMLParagraphMapperWorker>& c) {
                      c.protocols({"RUDMapperRegistration"});
                      c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("p"); });
                  })
