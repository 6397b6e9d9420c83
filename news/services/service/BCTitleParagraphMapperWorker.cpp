/*
 * Registers the title paragraph worker for "ptitre" under RUDMapperRegistration; mapping,
 * identifier and contentType all come from BCParagraphMapperWorker.
 */
#include "news/services/service/BCTitleParagraphMapperWorker.h"

CORE_DEFINE_CLASS(BCTitleParagraphMapperWorker, BCParagraphMapperWorker,
                  [](core::ClassBuilder<BCTitleParagraphMapperWorker>& c) {
                      c.protocols({"RUDMapperRegistration"});
                      c.classFunction("supportedModelName", [](const core::Value&) { return core::Value("ptitre"); });
                  })
