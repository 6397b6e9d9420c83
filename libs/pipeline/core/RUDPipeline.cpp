/*
 * Keeps a pipeline's stage list, loaded lazily under a lock, and starts one RUDPipelineObject per
 * process call.
 */
#include "libs/pipeline/core/RUDPipeline.h"

#include "libs/pipeline/core/RUDPipelineObject.h"
#include "platform/core/diagnostics/Assert.h"

CORE_DEFINE_CLASS(RUDPipeline, core::Object)

void RUDPipeline::process(core::Value input, CompletionBlock completionBlock) {
    // The run holds the pipeline; the pipeline keeps no reference to the run,
    // which lives as long as the pending callback of its current stage.
    auto run = std::make_shared<RUDPipelineObject>();
    run->setPipeline(std::static_pointer_cast<RUDPipeline>(ref()));
    run->setInitialInput(std::move(input));
    run->startWithCompletionBlock(std::move(completionBlock));
}

const std::vector<core::Ref<RUDPipelineStage>>& RUDPipeline::components() {
    // The mutex is recursive because loadPipeline locks it again, on the same thread, through
    // setComponents.
    std::lock_guard lock(mutex_);
    if (!components_) {
        loadPipeline();
        // A loadPipeline override that never calls setComponents trips this assertion.
        CORE_ASSERT(components_.has_value(), "we should have a non nil pipeline after loadPipeline has been called");
        pipelineDidLoad();
    }
    return *components_;
}

void RUDPipeline::setComponents(std::optional<std::vector<core::Ref<RUDPipelineStage>>> components) {
    std::lock_guard lock(mutex_);
    components_ = std::move(components);
}

core::Ref<RUDPipelineStage> RUDPipeline::stageAtIndex(std::size_t index) {
    const auto& stages = components();
    // A run's index must stay below the stage count; continueWithInput checks this before it
    // starts each next stage.
    CORE_ASSERT(index < stages.size(), "no stage at index %zu of a pipeline of %zu stages", index, stages.size());
    return stages[index];
}

void RUDPipeline::loadPipeline() { setComponents(std::vector<core::Ref<RUDPipelineStage>>{}); }
