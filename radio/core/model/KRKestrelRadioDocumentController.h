#pragma once
// KRKestrelRadioDocumentController: the radio store (data model
// "KestrelRadio"). Its document "default" is the one every part of the radio
// application uses:
//
//   auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
//
// One document per name for the life of the process. A document is tied to
// the caches directory it was opened in: when that directory changes (each
// test has its own home), the next request makes a fresh document there.

#include "radio/core/model/KRBaseDocumentController.h"

class KRKestrelRadioDocumentController : public KRBaseDocumentController {
    CORE_OBJECT(KRKestrelRadioDocumentController)

public:
    static constexpr const char* ModelName = "KestrelRadio";
    static constexpr const char* DefaultDocumentName = "default";

    std::string managedObjectModelName() const override { return ModelName; }

    static core::Ref<KRKestrelRadioDocumentController> defaultDocument();
    // The registered document of that name, made and registered on first
    // request; null for a name that is not a plain file-name part.
    static core::Ref<KRKestrelRadioDocumentController> documentNamed(const std::string& name);
};
