#pragma once
// RUDParser: the parse stage. Turns the run's RUDFetchedData into a
// RUDParsedDocument through the parser worker chosen for it.

#include "libs/pipeline/core/RUDPipelineStage.h"

class RUDParser : public RUDPipelineStage {
    CORE_OBJECT(RUDParser)
public:
    bool processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr* error) override;
};
