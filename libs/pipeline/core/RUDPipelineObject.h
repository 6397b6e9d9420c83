#pragma once
// RUDPipelineObject: one run of one input through one pipeline. Stages read
// currentInput and report with continueWithInput, from any thread; the run
// then starts the next stage or calls the caller's completion, exactly once.
// Its properties are guarded by a lock: they are read and written from
// several threads.

#include <mutex>

#include "libs/pipeline/core/RUDPipeline.h"

class RUDPipelineObject : public core::Object {
    CORE_OBJECT(RUDPipelineObject)
public:
    core::Ref<RUDPipeline> pipeline() const;
    void setPipeline(core::Ref<RUDPipeline> pipeline);
    int stageIndex() const;
    core::Value initialInput() const;
    void setInitialInput(core::Value input);
    core::Value currentInput() const;
    // Hands the current input over to the stage that reads it last and leaves
    // nil in its place, so that the stage alone holds it and can let each part
    // go as soon as it has used it.
    core::Value takeCurrentInput();
    core::ErrorPtr currentError() const;
    core::Value userInfo() const;
    void setUserInfo(core::Value userInfo);

    void startWithCompletionBlock(RUDPipeline::CompletionBlock completionBlock);
    void startCurrentStage();
    // How a stage reports its output, or its error.
    void continueWithInput(core::Value output, core::ErrorPtr error);

private:
    void finish(const core::Value& result, core::ErrorPtr error);

    mutable std::mutex mutex_;
    core::Ref<RUDPipeline> pipeline_;
    int stageIndex_ = 0;
    core::Value initialInput_;
    core::Value currentInput_;
    core::ErrorPtr currentError_;
    core::Value userInfo_;
    RUDPipeline::CompletionBlock completionBlock_;
};
