#pragma once
// RUDDecoder: the decode stage. Turns the run's RUDParsedDocument into an
// array of RUDResource through the decoder worker chosen for it.

#include "libs/pipeline/core/RUDPipelineStage.h"

class RUDDecoder : public RUDPipelineStage {
    CORE_OBJECT(RUDDecoder)
public:
    bool processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr* error) override;
};
