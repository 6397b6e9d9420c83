#pragma once
// RUDPipeline: turns one input into one result through an ordered list of
// stages. Subclasses fill the list in loadPipeline.
//
//   pipeline->process(core::Value(request), [](const core::Value& objects, core::ErrorPtr error) { ... });
//
// Each call starts an independent run (RUDPipelineObject) and returns at
// once; the completion is called exactly once, on the main thread.

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "libs/pipeline/core/RUDPipelineStage.h"

class RUDPipeline : public core::Object {
    CORE_OBJECT(RUDPipeline)
public:
    using CompletionBlock = std::function<void(const core::Value& result, core::ErrorPtr error)>;

    // Starts one run of `input` through the stages.
    void process(core::Value input, CompletionBlock completionBlock);

    // The stages in running order, loaded (loadPipeline, then
    // pipelineDidLoad once) on first use.
    const std::vector<core::Ref<RUDPipelineStage>>& components();
    void setComponents(std::optional<std::vector<core::Ref<RUDPipelineStage>>> components);
    core::Ref<RUDPipelineStage> stageAtIndex(std::size_t index);

protected:
    // Sets the components. The base sets an empty list, a placeholder only:
    // a pipeline that runs must have at least one stage.
    virtual void loadPipeline();
    virtual void pipelineDidLoad() {}

private:
    std::recursive_mutex mutex_;
    std::optional<std::vector<core::Ref<RUDPipelineStage>>> components_;
};
