#pragma once
// RUDPipelineStage: one step of a pipeline. A stage that takes a run reads
// its currentInput, does its work (possibly on another thread) and reports
// exactly once through the run's continueWithInput.

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"

class RUDPipelineObject;

class RUDPipelineStage : public core::Object {
    CORE_OBJECT(RUDPipelineStage)
public:
    // Answers true when the stage has taken the run (it will then continue
    // it), false when it cannot start; it may then set *error.
    virtual bool processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr* error);
};
