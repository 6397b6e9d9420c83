/*
 * Registers the external-content paragraph worker for the "pexterne" model name; its mapping is
 * that of BCParagraphMapperWorker.
 */
#include "news/services/service/BCExternalParagraphMapperWorker.h"

CORE_DEFINE_CLASS(BCExternalParagraphMapperWorker, BCParagraphMapperWorker,
                  [](core::ClassBuilder<BCExternalParagraphMapperWorker>& c) {
                      c.protocols({"RUDMapperRegistration"});
                      c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("pexterne"); });
                  })
