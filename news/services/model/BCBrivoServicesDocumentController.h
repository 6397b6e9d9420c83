#pragma once
// BCBrivoServicesDocumentController: the news store (data model
// "BrivoCore"). Its document "default" is the one every part of the news
// services, the news screens and the radio application use:
//
//   auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
//
// One document per name for the life of the process. A document is tied to
// the caches directory it was opened in: when that directory changes (each
// test has its own home), the next request makes a fresh document there.

#include "news/services/model/BCBaseDocumentController.h"

class BCBrivoServicesDocumentController : public BCBaseDocumentController {
    CORE_OBJECT(BCBrivoServicesDocumentController)

public:
    static constexpr const char* ModelName = "BrivoCore";
    static constexpr const char* DefaultDocumentName = "default";

    std::string managedObjectModelName() const override { return ModelName; }

    static core::Ref<BCBrivoServicesDocumentController> defaultDocument();
    // The registered document of that name, made and registered on first
    // request; null for a name that is not a plain file-name part.
    static core::Ref<BCBrivoServicesDocumentController> documentNamed(const std::string& name);
};
