#pragma once
// The profile's section of followed dossiers: a table-kit section over the
// dossiers controller that also carries the news instance, whose colour
// the dossier rows take for their badge and their button.

#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "news/services/model/BCInstance.h"

class BCProfileArrayControllerSectionDescription : public DODArrayControllerSectionDescription {
    CORE_OBJECT(BCProfileArrayControllerSectionDescription)
public:
    static core::Ref<BCProfileArrayControllerSectionDescription> make(core::Ref<HSArrayController> arrayController);

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setInstance(core::Ref<BCInstance> instance) { instance_ = std::move(instance); }

private:
    core::Ref<BCInstance> instance_;
};
