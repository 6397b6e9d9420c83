#include "news/screens/profile/BCProfileArrayControllerSectionDescription.h"

CORE_DEFINE_CLASS(BCProfileArrayControllerSectionDescription, DODArrayControllerSectionDescription,
                  [](core::ClassBuilder<BCProfileArrayControllerSectionDescription>&) {})

core::Ref<BCProfileArrayControllerSectionDescription> BCProfileArrayControllerSectionDescription::make(
    core::Ref<HSArrayController> arrayController) {
    auto section = std::make_shared<BCProfileArrayControllerSectionDescription>();
    // One identifier for every section made at a reload, so the rows are reused.
    section->setSectionIdentifier("BCProfileArrayControllerSectionDescription");
    section->setArrayController(std::move(arrayController));
    return section;
}
