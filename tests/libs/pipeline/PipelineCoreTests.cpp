// The pipeline base: runs through stages, completion exactly once, the
// network activity count, and the worker registries.
#include <gtest/gtest.h>

#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"
#include "libs/pipeline/core/RUDPipeline.h"
#include "libs/pipeline/core/RUDPipelineError.h"
#include "libs/pipeline/core/RUDPipelineObject.h"
#include "libs/pipeline/registry/RUDDecoderRegistry.h"
#include "libs/pipeline/registry/RUDFetcherRegistry.h"
#include "libs/pipeline/registry/RUDMapperRegistry.h"
#include "libs/pipeline/registry/RUDRegistrationScan.h"
#include "platform/core/threads/DispatchQueue.h"
#include "tests/libs/pipeline/PipelineTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

using core::Value;
using testsupport::runUntil;

namespace {

// Appends its tag to a string input, one main-queue turn later; fails on "fail".
class AppendStage : public RUDPipelineStage {
    CORE_OBJECT(AppendStage)
public:
    // Copied into the queued lambda by value (`tag = tag`), so changing the field after
    // processInput returns does not affect a run already under way.
    std::string tag = "x";
    // When true, processInput returns false without writing the error out-parameter; the refusing
    // test expects the pipeline to turn that into RUDPipelineErrorNoWorker.
    bool refuse = false;
    // Gets its result in two hops: it reads the input on the global queue, then continues the run
    // on the main queue. It returns true as soon as the work is queued. The error out-parameter is
    // never written here, even when refusing.
    bool processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr*) override {
        if (refuse) return false;
        // Both lambdas capture the `run` reference, which keeps the run alive until the main-queue
        // hop finishes. The release test waits for these copies to go away after the run ends.
        core::DispatchQueue::global().async([run, tag = tag] {
            // Input that is not a string reads as "", so such a stage would produce just its tag.
            std::string input = run->currentInput().stringOr("");
            core::DispatchQueue::main().async([run, input, tag] {
                if (input == "fail") {
                    // An empty value plus an error ends the run. The failing test expects exactly
                    // this error ("test", 7) and a nil result.
                    run->continueWithInput(Value(), core::Error::make("test", 7));
                } else {
                    // For example, input "1" gives "1a" through stage a, and stage b then gives
                    // "1ab".
                    run->continueWithInput(Value(input + tag), nullptr);
                }
            });
        });
        return true;
    }
};
CORE_DEFINE_CLASS(AppendStage, RUDPipelineStage)

class TwoStagePipeline : public RUDPipeline {
    CORE_OBJECT(TwoStagePipeline)
public:
    // Counts pipelineDidLoad calls. After two concurrent runs the first test expects 1, so loading
    // happens once per pipeline, not once per run.
    int didLoad = 0;
    // Read only inside loadPipeline, so it must be set before the first process call.
    bool refuseSecond = false;

protected:
    // Stage a is listed before b, which is why results end in "ab" rather than "ba".
    void loadPipeline() override {
        auto a = std::make_shared<AppendStage>(), b = std::make_shared<AppendStage>();
        a->tag = "a";
        b->tag = "b";
        b->refuse = refuseSecond;
        setComponents(std::vector<core::Ref<RUDPipelineStage>>{a, b});
    }
    void pipelineDidLoad() override { ++didLoad; }
};
CORE_DEFINE_CLASS(TwoStagePipeline, RUDPipeline)

class NilPipeline : public RUDPipeline {
    CORE_OBJECT(NilPipeline)
protected:
    // Sets no components at all; the death test expects process to assert on that.
    void loadPipeline() override {}
};
CORE_DEFINE_CLASS(NilPipeline, RUDPipeline)

using pipelinetest::Outcome;
using pipelinetest::recordInto;

TEST(Pipeline, TwoRunsAtOnceEachCompleteOnceAndTheIndicatorFollows) {
    auto indicator = RUDNetworkActivityIndicator::sharedActivityIndicator();
    // The indicator is a shared singleton, so the count is compared against this baseline rather
    // than zero.
    int before = indicator->activityCount();
    auto pipeline = std::make_shared<TwoStagePipeline>();
    Outcome first, second;
    // Both runs start before any stage work executes, because every stage only queues its work.
    // The count therefore rises by one per run right at process time.
    pipeline->process(Value("1"), recordInto(first));
    pipeline->process(Value("2"), recordInto(second));
    EXPECT_EQ(indicator->activityCount(), before + 2);
    EXPECT_TRUE(indicator->networkActivityIndicatorVisible());
    // runUntil stops at the first completions; drainMainLoop then runs leftover main-queue work so
    // that a second, duplicate completion would still be counted.
    ASSERT_TRUE(runUntil([&] { return first.calls && second.calls; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.result, Value("1ab"));
    EXPECT_EQ(second.result, Value("2ab"));
    // Two runs, one load: the stage list is built once and shared by both runs.
    EXPECT_EQ(pipeline->didLoad, 1);
    // The count drops back once both runs have completed, which also hides the indicator.
    EXPECT_EQ(indicator->activityCount(), before);
    EXPECT_FALSE(indicator->networkActivityIndicatorVisible());
}

TEST(Pipeline, AFailingStageEndsTheRunWithItsError) {
    auto pipeline = std::make_shared<TwoStagePipeline>();
    Outcome outcome;
    pipeline->process(Value("fail"), recordInto(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; }));
    // Drained before counting, so a late extra completion from stage b would show up as calls ==
    // 2.
    testsupport::drainMainLoop();
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->is("test", 7));
    EXPECT_TRUE(outcome.result.isNil());
}

TEST(Pipeline, AStageThatRefusesWithoutAnErrorGivesThePipelineError) {
    // Captures log output for this scope, so the logged pipeline error can be checked below.
    testsupport::LogCapture log;
    auto pipeline = std::make_shared<TwoStagePipeline>();
    // Stage a still succeeds; only b refuses, after "1a" has been produced.
    pipeline->refuseSecond = true;
    Outcome outcome;
    pipeline->process(Value("1"), recordInto(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->is(RUDPipelineErrorDomain, RUDPipelineErrorNoWorker));
    // "(null)" appears because the refusing stage gave no error object of its own.
    EXPECT_TRUE(log.contains("pipeline error (null)"));
    // Compared with 0 rather than a baseline, so this assumes no other run is still counted at
    // this point.
    EXPECT_EQ(RUDNetworkActivityIndicator::sharedActivityIndicator()->activityCount(), 0);
}

TEST(Pipeline, APipelineReleasedDuringARunStillCompletesIt) {
    Outcome outcome;
    std::weak_ptr<TwoStagePipeline> weak;
    {
        // The only local reference; it goes out of scope at the closing brace while the run is
        // still pending.
        auto pipeline = std::make_shared<TwoStagePipeline>();
        weak = pipeline;
        pipeline->process(Value("1"), recordInto(outcome));
    }
    // The pipeline outlives its last local reference because the pending run keeps it.
    EXPECT_FALSE(weak.expired()) << "the run holds its pipeline";
    ASSERT_TRUE(runUntil([&] { return outcome.calls > 0; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(outcome.result, Value("1ab"));
    // Worker threads let go of their copies of the run a moment after it ends.
    EXPECT_TRUE(runUntil([&] { return weak.expired(); })) << "nothing holds the pipeline once the run ended";
}

// EXPECT_DEATH runs process in a child process and matches the assertion text as a regular
// expression. The empty completion is never reached.
TEST(PipelineDeathTest, ANilStageListIsAnAssertion) {
    auto pipeline = std::make_shared<NilPipeline>();
    EXPECT_DEATH(pipeline->process(Value("1"), [](const Value&, core::ErrorPtr) {}),
                 "we should have a non nil pipeline after loadPipeline has been called");
}

// ---- registries --------------------------------------------------------------

class LowHTTPWorker : public core::Object {
    CORE_OBJECT(LowHTTPWorker)
};
// Same schemes and path as HighHTTPWorker but no registrationPriority, so the priority test
// expects HighHTTPWorker to win both schemes.
CORE_DEFINE_CLASS(LowHTTPWorker, core::Object, [](core::ClassBuilder<LowHTTPWorker>& c) {
    c.protocols({"RUDFetcherWorkerRegistration"});
    c.classFunction("supportedURLSchemes", [](const Value&) { return Value(core::Array{"testhttp", "testhttps"}); });
    c.classFunction("supportedURLPath", [](const Value&) { return Value("^/"); });
})

class HighHTTPWorker : public core::Object {
    CORE_OBJECT(HighHTTPWorker)
};
CORE_DEFINE_CLASS(HighHTTPWorker, core::Object, [](core::ClassBuilder<HighHTTPWorker>& c) {
    c.protocols({"RUDFetcherWorkerRegistration"});
    c.classFunction("supportedURLSchemes", [](const Value&) { return Value(core::Array{"testhttp", "testhttps"}); });
    c.classFunction("supportedURLPath", [](const Value&) { return Value("^/"); });
    // The largest int value, so no other registration in these tests outranks it.
    c.classFunction("registrationPriority", [](const Value&) { return Value(2147483647); });
})

// Declares a path but no scheme: registers nothing for the path.
class PathOnlyWorker : public core::Object {
    CORE_OBJECT(PathOnlyWorker)
};
// The loop over schemes shows that "/only" is reached only through the HTTP workers' "^/" path: an
// empty scheme finds nothing.
CORE_DEFINE_CLASS(PathOnlyWorker, core::Object, [](core::ClassBuilder<PathOnlyWorker>& c) {
    c.protocols({"RUDFetcherWorkerRegistration"});
    c.classFunction("supportedURLPath", [](const Value&) { return Value("^/only"); });
})

class GeneralDecoder : public core::Object {
    CORE_OBJECT(GeneralDecoder)
};
CORE_DEFINE_CLASS(GeneralDecoder, core::Object, [](core::ClassBuilder<GeneralDecoder>& c) {
    c.protocols({"RUDDecoderRegistration"});
    c.classFunction("supportedContentType", [](const Value&) { return Value("test/json"); });
    c.classFunction("supportedURLPath", [](const Value&) { return Value("^/api/"); });
})

class SpecificDecoder : public core::Object {
    CORE_OBJECT(SpecificDecoder)
};
CORE_DEFINE_CLASS(SpecificDecoder, core::Object, [](core::ClassBuilder<SpecificDecoder>& c) {
    c.protocols({"RUDDecoderRegistration"});
    // The same expression is listed twice; the test only checks that lookups under it still yield
    // SpecificDecoder.
    c.classFunction("supportedURLPaths", [](const Value&) {
        return Value(core::Array{"^/api/radios", "^/api/radios"});
    });
    // Both "^/api/" and "^/api/radios" match "/api/radios/3/"; this priority of 1 is what makes
    // SpecificDecoder win over GeneralDecoder, which declares none.
    c.classFunction("registrationPriority", [](const Value&) { return Value(1); });
})

// Inherits the registration without declaring it: never chosen.
class SpecificDecoderSubclass : public SpecificDecoder {
    CORE_OBJECT(SpecificDecoderSubclass)
};
// Defined without a builder, so it declares no protocol of its own even though its base does.
CORE_DEFINE_CLASS(SpecificDecoderSubclass, SpecificDecoder)

class FirstMapper : public core::Object {
    CORE_OBJECT(FirstMapper)
};
CORE_DEFINE_CLASS(FirstMapper, core::Object, [](core::ClassBuilder<FirstMapper>& c) {
    c.protocols({"RUDMapperRegistration"});
    // SecondMapper also claims "TestModel" and neither declares a priority; the test expects this
    // class, the one met first.
    c.classFunction("supportedModelName", [](const Value&) { return Value("TestModel"); });
})
class SecondMapper : public core::Object {
    CORE_OBJECT(SecondMapper)
};
CORE_DEFINE_CLASS(SecondMapper, core::Object, [](core::ClassBuilder<SecondMapper>& c) {
    c.protocols({"RUDMapperRegistration"});
    // The plural form takes an array, so one class registers several model names.
    c.classFunction("supportedModelNames", [](const Value&) { return Value(core::Array{"TestModel", "Other"}); });
})

TEST(Registries, HigherPriorityWinsAndSchemesCompareExactly) {
    auto registry = RUDFetcherRegistry::sharedRegistry();
    EXPECT_EQ(registry->workerClassForURLScheme("testhttp", "/radios"), &HighHTTPWorker::staticClass());
    EXPECT_EQ(registry->workerClassForURLScheme("testhttps"), &HighHTTPWorker::staticClass());
    // Upper case finds nothing: schemes are compared byte for byte, not case-insensitively.
    EXPECT_EQ(registry->workerClassForURLScheme("TESTHTTP", "/radios"), nullptr);
    EXPECT_EQ(registry->workerClassForURLScheme("ftp"), nullptr);
    // `scheme[0]` is false only for "". So "testhttp" and "testhttps" expect HighHTTPWorker, and
    // an empty scheme expects nullptr.
    for (const char* scheme : {"testhttp", "testhttps", ""})
        EXPECT_EQ(registry->workerClassForURLScheme(scheme, "/only"),
                  scheme[0] ? &HighHTTPWorker::staticClass() : nullptr);
}

TEST(Registries, PathBeatsTypeByPriorityAndSubclassesDoNotInherit) {
    auto registry = RUDDecoderRegistry::sharedRegistry();
    // Dereferences the parse result; every text passed here is a well-formed absolute URL.
    auto url = [](const char* text) { return *core::URL::parse(text); };
    EXPECT_EQ(registry->workerClassForURL(url("http://h/api/radios/3/")), &SpecificDecoder::staticClass());
    // Only the path "/api/shows" is matched; the query "?x=1" plays no part.
    EXPECT_EQ(registry->workerClassForURL(url("http://h/api/shows?x=1")), &GeneralDecoder::staticClass());
    EXPECT_EQ(registry->workerClassForURL(url("http://h/other")), nullptr);
    EXPECT_EQ(registry->workerClassForContentType("test/json"), &GeneralDecoder::staticClass());
    // A content type with parameters is compared whole, so "; charset=utf-8" prevents the match.
    EXPECT_EQ(registry->workerClassForContentType("test/json; charset=utf-8"), nullptr);
}

TEST(Registries, EqualPrioritiesKeepTheClassMetFirst) {
    auto registry = RUDMapperRegistry::sharedRegistry();
    EXPECT_EQ(registry->workerClassForModelName("TestModel"), &FirstMapper::staticClass());
    EXPECT_EQ(registry->workerClassForModelName("Other"), &SecondMapper::staticClass());
    EXPECT_EQ(registry->workerClassForModelName("Missing"), nullptr);
}

struct PathCase {
    const char* expression;
    // A std::string, so the cases below can carry a NUL byte and bytes that are not UTF-8.
    std::string path;
    bool matches;
};

class PathExpressions : public testing::TestWithParam<PathCase> {};

// The expressions the workers register, searched anywhere in the path; a
// path of bytes that are not UTF-8 is still read, an expression that does
// not compile matches nothing.
TEST_P(PathExpressions, FindAMatchAnywhereInThePath) {
    const PathCase& c = GetParam();
    EXPECT_EQ(rud::pathMatches(c.expression, c.path), c.matches) << c.expression << " in " << c.path;
}

// In the NUL case, length 7 keeps "/a/12", a NUL and "/" and drops the final "3". Because "12" is
// not at the end, "\d+$" fails. "^/(" does not compile, so it matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathExpressions,
    testing::Values(PathCase{"^/api/", "/api/radios", true}, PathCase{"^/api/", "/v2/api/radios", false},
                    PathCase{"\\.json$", "/actu/get_fil.json", true}, PathCase{"\\.json$", "/get.json/x", false},
                    PathCase{"radios", "/api/radios/12", true},
                    PathCase{"^/(podcast|programme)/main/", "/programme/main/3", true},
                    PathCase{"^/caf\u00e9/.$", "/caf\u00e9/\u00e9", true},
                    PathCase{"^/a/.$", std::string("/a/\xff"), true},
                    PathCase{"^/a/\\d+$", std::string("/a/12\0/3", 7), false}, PathCase{"^/(", "/(", false}));

}  // namespace
