/*
 * Registers the stage class; the base stage's processInput never takes a run and always answers
 * false.
 */
#include "libs/pipeline/core/RUDPipelineStage.h"

CORE_DEFINE_CLASS(RUDPipelineStage, core::Object)

bool RUDPipelineStage::processInput(const core::Ref<RUDPipelineObject>&, core::ErrorPtr*) { return false; }
