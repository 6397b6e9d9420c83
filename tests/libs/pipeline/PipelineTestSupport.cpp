/*
 * Shared helpers for the pipeline tests. recordInto builds a completion that counts its calls and
 * keeps the latest result and error in an Outcome owned by the caller. runToEnd starts a run with
 * that completion and turns the run loop until the first call. It then drains the main loop so
 * that late duplicate calls are counted, and checks for exactly one call and a zero activity
 * count. openStore loads a fixture model, opens an SQLite store in the caches directory and adds a
 * main-queue context, reporting each failure through gtest.
 */
#include "tests/libs/pipeline/PipelineTestSupport.h"

#include <gtest/gtest.h>

#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "platform/core/files/Paths.h"
#include "platform/net/URLRequest.h"
#include "platform/store/ManagedObjectModel.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"

namespace pipelinetest {

RUDPipeline::CompletionBlock recordInto(Outcome& outcome) {
    // Captures `outcome` by reference, so the Outcome must outlive the run and any late call.
    return [&outcome](const core::Value& result, core::ErrorPtr error) {
        ++outcome.calls;
        // Overwritten on every call; only the last result and error survive, while `calls` keeps
        // the count.
        outcome.result = result;
        outcome.error = error;
    };
}

Outcome runToEnd(const std::function<void(RUDPipeline::CompletionBlock)>& start, double timeoutSeconds) {
    Outcome outcome;
    start(recordInto(outcome));
    EXPECT_TRUE(testsupport::runUntil([&] { return outcome.calls > 0; }, timeoutSeconds));
    testsupport::drainMainLoop();
    EXPECT_EQ(outcome.calls, 1) << "a run completes exactly once";
    EXPECT_EQ(RUDNetworkActivityIndicator::sharedActivityIndicator()->activityCount(), 0);
    return outcome;
}

Outcome process(RUDPipeline& pipeline, const std::string& url) {
    // The request is captured by reference in the start lambda; this is safe only because runToEnd
    // calls that lambda before returning.
    auto request = net::URLRequest::requestWithURL(*core::URL::parse(url));
    return runToEnd(
        [&](RUDPipeline::CompletionBlock done) { pipeline.process(core::Value(request), std::move(done)); });
}

core::Ref<store::ManagedObjectContext> TestStore::newContext() const {
    auto context = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);
    return context;
}

TestStore openStore(const std::string& modelFile, const std::string& storeName) {
    TestStore opened;
    core::ErrorPtr error;
    auto model = store::ManagedObjectModel::modelAtPath(
        testsupport::FixtureServer::fixturesDirectory() + "/pipeline/" + modelFile, &error);
    // Returns an empty TestStore with no context; RESTClient::SetUp asserts on the context to stop
    // there.
    if (!model) {
        ADD_FAILURE() << "cannot read " << modelFile << ": " << error->description();
        return opened;
    }
    opened.coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    if (!opened.coordinator->addSQLiteStore(core::Paths::cachesDirectory() + "/" + storeName, {}, &error)) {
        ADD_FAILURE() << "cannot open " << storeName << ": " << error->description();
        return opened;
    }
    // The context is set only when both the model and the SQLite store succeeded.
    opened.context = opened.newContext();
    return opened;
}

}  // namespace pipelinetest
