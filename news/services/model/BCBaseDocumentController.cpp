/*
 * Registers BCBaseDocumentController as a subclass of HSDocumentController, with no factory.
 */
#include "news/services/model/BCBaseDocumentController.h"

CORE_DEFINE_CLASS(BCBaseDocumentController, HSDocumentController,
                  [](core::ClassBuilder<BCBaseDocumentController>& c) { c.noFactory(); })
