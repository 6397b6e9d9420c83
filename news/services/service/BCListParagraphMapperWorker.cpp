/*
 * Registers one worker for the three list paragraph model names, "pliste", "ptop" and "pflop",
 * through "supportedModelNames" rather than a single name. All three are stored in the
 * ListParagraph entity with the mapping of BCParagraphMapperWorker.
 */
#include "news/services/service/BCListParagraphMapperWorker.h"

CORE_DEFINE_CLASS(BCListParagraphMapperWorker, BCParagraphMapperWorker,
                  [](core::ClassBuilder<BCListParagraphMapperWorker>& c) {
                      c.protocols({"RUDMapperRegistration"});
                      c.classFunction("supportedModelNames", [](const core::Value&) {
                          return core::Value(core::Array{"pliste", "ptop", "pflop"});
                      });
                  })
