#pragma once
// What the pipeline tests share: recording a run's outcome, waiting for it,
// and opening a real store over one of the test models.

#include <functional>
#include <memory>
#include <string>

#include "libs/pipeline/core/RUDPipeline.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"

namespace pipelinetest {

// What a run ended with.
struct Outcome {
    int calls = 0;
    core::Value result;
    core::ErrorPtr error;
};

// A completion that records into `outcome`.
RUDPipeline::CompletionBlock recordInto(Outcome& outcome);

// Starts a run with `start` (given the recording completion), turns the run
// loop until it ends, and checks that it ended exactly once and that the
// network activity count is back to zero.
Outcome runToEnd(const std::function<void(RUDPipeline::CompletionBlock)>& start, double timeoutSeconds = 10);

// Runs a GET request for `url` through `pipeline`.
Outcome process(RUDPipeline& pipeline, const std::string& url);

// A real SQLite store in the test's caches directory over the model file
// `modelFile` of tests/fixtures/pipeline/, with its main-queue context.
struct TestStore {
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    core::Ref<store::ManagedObjectContext> context;

    // Another main-queue context over the same store.
    core::Ref<store::ManagedObjectContext> newContext() const;
};
TestStore openStore(const std::string& modelFile, const std::string& storeName);

}  // namespace pipelinetest
