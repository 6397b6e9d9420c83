/*
 * Steps one run through its pipeline's stages. startWithCompletionBlock copies the initial input
 * and starts stage 0. Each stage's continueWithInput then advances the index and either starts the
 * next stage or finishes. finish calls the completion and pops the activity pushed at the start.
 * Shared state goes through locked accessors, and the lock is released before any stage or
 * completion is called.
 */
#include "libs/pipeline/core/RUDPipelineObject.h"

#include <utility>

#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "platform/core/threads/DispatchQueue.h"
#include "libs/pipeline/core/RUDPipelineError.h"
#include "libs/pipeline/decode/RUDResource.h"
#include "libs/pipeline/parse/RUDParsedDocument.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(RUDPipelineObject, core::Object)

namespace {

// Whether a value is plain data that may be freed on any thread: either a parsed document object,
// or a non-empty array whose first element is a dictionary or a resource. Only the first element
// is checked, and an empty array does not count.
bool isPlainIntermediate(const core::Value& value) {
    if (value.isObject()) return value.objectAs<RUDParsedDocument>() != nullptr;
    if (!value.isArray() || value.count() == 0) return false;
    const core::Value& first = value[std::size_t{0}];
    return first.isDictionary() || first.objectAs<RUDResource>() != nullptr;
}

}  // namespace

core::Ref<RUDPipeline> RUDPipelineObject::pipeline() const {
    std::lock_guard lock(mutex_);
    return pipeline_;
}
void RUDPipelineObject::setPipeline(core::Ref<RUDPipeline> pipeline) {
    std::lock_guard lock(mutex_);
    pipeline_ = std::move(pipeline);
}
int RUDPipelineObject::stageIndex() const {
    std::lock_guard lock(mutex_);
    return stageIndex_;
}
core::Value RUDPipelineObject::initialInput() const {
    std::lock_guard lock(mutex_);
    return initialInput_;
}
void RUDPipelineObject::setInitialInput(core::Value input) {
    std::lock_guard lock(mutex_);
    initialInput_ = std::move(input);
}
core::Value RUDPipelineObject::currentInput() const {
    std::lock_guard lock(mutex_);
    return currentInput_;
}
core::Value RUDPipelineObject::takeCurrentInput() {
    std::lock_guard lock(mutex_);
    return std::exchange(currentInput_, core::Value());
}
core::ErrorPtr RUDPipelineObject::currentError() const {
    std::lock_guard lock(mutex_);
    return currentError_;
}
core::Value RUDPipelineObject::userInfo() const {
    std::lock_guard lock(mutex_);
    return userInfo_;
}
void RUDPipelineObject::setUserInfo(core::Value userInfo) {
    std::lock_guard lock(mutex_);
    userInfo_ = std::move(userInfo);
}

void RUDPipelineObject::startWithCompletionBlock(RUDPipeline::CompletionBlock completionBlock) {
    RUDNetworkActivityIndicator::sharedActivityIndicator()->pushActivity();
    {
        std::lock_guard lock(mutex_);
        completionBlock_ = std::move(completionBlock);
        currentInput_ = initialInput_;
    }
    startCurrentStage();
}

void RUDPipelineObject::startCurrentStage() {
    auto self = std::static_pointer_cast<RUDPipelineObject>(ref());
    // The stage gets a strong reference to this run, taken from ref().
    core::Ref<RUDPipelineStage> stage = pipeline()->stageAtIndex(static_cast<std::size_t>(stageIndex()));
    core::ErrorPtr error;
    // A stage that returns false did not take the input, so the run ends at once; when the stage
    // gave no error, NoWorker is used.
    if (stage->processInput(self, &error)) return;
    CORE_LOG("pipeline error %@", error);
    if (!error) error = core::Error::make(RUDPipelineErrorDomain, RUDPipelineErrorNoWorker);
    finish(core::Value(), error);
}

void RUDPipelineObject::continueWithInput(core::Value output, core::ErrorPtr error) {
    bool more;
    core::Value previous;
    {
        std::lock_guard lock(mutex_);
        ++stageIndex_;
        previous = std::exchange(currentInput_, std::move(output));
        currentError_ = error;
        // An error stops the run early. Otherwise, in a three-stage run, the report from stage 2
        // moves the index to 3, and since 3 < 3 is false, the run finishes.
        more = !error && static_cast<std::size_t>(stageIndex_) < pipeline_->components().size();
    }
    // A large intermediate output (a whole parsed answer, its resources, the
    // mapped records) is freed off the main thread while the next stage works.
    // Only plain data goes: objects of a store must die on their own thread.
    if (isPlainIntermediate(previous)) core::DispatchQueue::global().async([previous = std::move(previous)] {});
    if (more) {
        startCurrentStage();
        return;
    }
    // The result is the last stage's output, or whatever output came with the error.
    finish(currentInput(), currentError());
}

void RUDPipelineObject::finish(const core::Value& result, core::ErrorPtr error) {
    RUDPipeline::CompletionBlock completion;
    {
        std::lock_guard lock(mutex_);
        completion = std::move(completionBlock_);
        // A moved-from std::function is left in an unspecified state, so it is cleared outright
        // before the lock is released.
        completionBlock_ = nullptr;
    }
    // Keep the run (and so its pipeline) alive until the completion returns.
    auto self = ref();
    if (completion) completion(result, error);
    // The pop balances the push in startWithCompletionBlock and comes only after the completion
    // has returned.
    RUDNetworkActivityIndicator::sharedActivityIndicator()->popActivity();
}
