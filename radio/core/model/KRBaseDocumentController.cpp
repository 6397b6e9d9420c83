/*
 * Registers the class without a factory; it adds nothing to HSDocumentController.
 */
#include "radio/core/model/KRBaseDocumentController.h"

CORE_DEFINE_CLASS(KRBaseDocumentController, HSDocumentController,
                  [](core::ClassBuilder<KRBaseDocumentController>& c) { c.noFactory(); })
