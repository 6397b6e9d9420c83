#pragma once
// RUDMapper: the map stage. Maps each resource of the run's array, in order,
// on the serial queue "RUDMapper", and continues with the array of mapped
// resources, or with the first worker error.

#include "libs/pipeline/core/RUDPipelineStage.h"
#include "platform/core/threads/DispatchQueue.h"

class RUDMapper : public RUDPipelineStage {
    CORE_OBJECT(RUDMapper)
public:
    static core::DispatchQueue& queue();
    bool processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr* error) override;
};
