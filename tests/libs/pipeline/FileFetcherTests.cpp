// The file fetcher worker on real files in the test's own home: the fetch
// stage reads "file" URLs like web answers, with a content type taken from
// the extension, and reports files it cannot read by their error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>

#include "libs/pipeline/atom/RUDAtomClient.h"
#include "libs/pipeline/core/RUDPipeline.h"
#include "libs/pipeline/decode/RUDResource.h"
#include "libs/pipeline/fetch/RUDFetchedData.h"
#include "libs/pipeline/fetch/RUDFetcher.h"
#include "libs/pipeline/fetch/RUDFileFetcherWorker.h"
#include "platform/core/threads/DispatchQueue.h"
#include "tests/libs/pipeline/PipelineTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/TemporaryHome.h"

using core::Value;

namespace {

// The fetch stage alone: its result is the fetched data.
class FetchOnlyPipeline : public RUDPipeline {
    CORE_OBJECT(FetchOnlyPipeline)
protected:
    // There is a single RUDFetcher stage, so the outcome's result is the RUDFetchedData itself
    // rather than a decoded resource.
    void loadPipeline() override {
        setComponents(std::vector<core::Ref<RUDPipelineStage>>{std::make_shared<RUDFetcher>()});
    }
};
CORE_DEFINE_CLASS(FetchOnlyPipeline, RUDPipeline)

using pipelinetest::Outcome;

// Joins the temporary home with a name, so "data.json" becomes "<home>/data.json". Every test here
// reads and writes only there.
std::string homeFile(const std::string& name) { return testsupport::TemporaryHome::path() + "/" + name; }

// Binary mode writes NUL and 0xff bytes unchanged. The temporary stream is flushed and closed at
// the end of the statement, before any fetch reads the file.
void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// The pipeline takes the URL as its absolute string. For names with spaces or "#", that string
// holds the escaped form.
Outcome run(RUDPipeline& pipeline, const core::URL& url) {
    return pipelinetest::process(pipeline, url.absoluteString());
}

// name becomes the test's suffix through the name generator below, so it must be unique and a
// valid identifier.
struct ExtensionCase {
    const char* name;
    const char* fileName;
    const char* contentType;  // null: none
};

class FileFetcherExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(FileFetcherExtension, AnswersTheFileWithTheTypeOfItsExtension) {
    const ExtensionCase& c = GetParam();
    // The length 10 is required: the literal holds a NUL after "Kestrel", and without the length
    // the string would stop at 7 bytes. The bytes check that the data comes back byte for byte.
    std::string contents("Kestrel\0\x01\xff", 10);
    writeFile(homeFile(c.fileName), contents);
    auto pipeline = std::make_shared<FetchOnlyPipeline>();
    Outcome outcome = run(*pipeline, core::URL::fileURL(homeFile(c.fileName)));
    // The description is streamed only when the assertion fails, that is, when the error is set.
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    auto fetched = outcome.result.objectAs<RUDFetchedData>();
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->data(), core::Data(contents.begin(), contents.end()));
    // A null contentType in the case means the fetched data must carry no type at all, not an
    // empty one.
    if (c.contentType)
        EXPECT_EQ(fetched->contentType(), std::optional<std::string>(c.contentType));
    else
        EXPECT_EQ(fetched->contentType(), std::nullopt);
    EXPECT_EQ(fetched->sourceURL(), core::URL::fileURL(homeFile(c.fileName)));
}

// Matching is case-sensitive ("page.HTML" gets no type). A leading dot alone is no extension. A
// name with spaces and "#" still resolves through its escaped file URL.
INSTANTIATE_TEST_SUITE_P(
    Files, FileFetcherExtension,
    testing::Values(ExtensionCase{"Json", "data.json", "application/json"},
                    ExtensionCase{"Xml", "feed.xml", "text/xml"},
                    ExtensionCase{"XmlDialect", "style.xsl", "application/xml"},
                    ExtensionCase{"Html", "index.htm", "text/html"}, ExtensionCase{"Text", "notes.txt", "text/plain"},
                    ExtensionCase{"Binary", "module.so", "application/octet-stream"},
                    ExtensionCase{"Jpeg", "cover.jpe", "image/jpeg"}, ExtensionCase{"Png", "logo.png", "image/png"},
                    ExtensionCase{"Audio", "jingle.mp2", "audio/mpeg"}, ExtensionCase{"Video", "clip.mp4", "video/mp4"},
                    ExtensionCase{"Other", "report.pdf", "application/pdf"},
                    ExtensionCase{"CapitalsAreUnknown", "page.HTML", nullptr},
                    ExtensionCase{"UnknownExtension", "archive.tgz", nullptr},
                    ExtensionCase{"NoExtension", "README", nullptr},
                    ExtensionCase{"HiddenFileHasNoExtension", ".json", nullptr},
                    ExtensionCase{"EscapedName", "news of the day #1.json", "application/json"}),
    [](const testing::TestParamInfo<ExtensionCase>& param) { return std::string(param.param.name); });

// prepare runs inside the test, so each case makes its path fresh. An empty path marks a case this
// user cannot produce.
struct UnreadableCase {
    const char* name;
    std::function<std::string()> prepare;  // makes the path to read
    int code;                              // errno reported
};

class FileFetcherUnreadable : public testing::TestWithParam<UnreadableCase> {};

// The worker's own report, as the fetch stage receives it.
TEST_P(FileFetcherUnreadable, ReportsStatus200NoDataAndTheReadError) {
    const UnreadableCase& c = GetParam();
    std::string path = c.prepare();
    if (path.empty()) GTEST_SKIP() << "file modes do not bind this user";
    // The worker is chosen from the request's URL. The next line checks that a file URL gives the
    // file worker.
    auto worker = RUDFetcherWorker::workerForURLRequest(net::URLRequest::requestWithURL(core::URL::fileURL(path)));
    ASSERT_TRUE(std::dynamic_pointer_cast<RUDFileFetcherWorker>(worker));
    int calls = 0;
    long status = 0;
    std::optional<core::Data> data;
    core::ErrorPtr error;
    // Counting calls checks that the worker answers exactly once. The worker answers
    // asynchronously, so the test waits below.
    worker->setCompletionBlock([&](long s, std::optional<core::Data> d, const net::HTTPHeaders&, core::ErrorPtr e) {
        ++calls;
        status = s;
        data = std::move(d);
        error = e;
    });
    worker->startFetching();
    // runUntil drives the run loop until the completion block has run, or fails the test when it
    // gives up.
    ASSERT_TRUE(testsupport::runUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    // A read failure still reports status 200. The failure shows only as absent data and an error
    // in ReadErrorDomain that carries the errno and the path.
    EXPECT_EQ(status, 200);
    EXPECT_EQ(data, std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(RUDFileFetcherWorker::ReadErrorDomain, c.code)) << error->description();
    EXPECT_EQ(error->userInfo()[RUDFileFetcherWorker::FilePathErrorKey], Value(path));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileFetcherUnreadable,
    testing::Values(UnreadableCase{"Missing", [] { return homeFile("missing.json"); }, ENOENT},
                    UnreadableCase{"NotPermitted",
                                   [] {
                                       // Root can read a file with mode 0, so the case returns an
                                       // empty path and the test skips.
                                       if (geteuid() == 0) return std::string();
                                       writeFile(homeFile("secret.json"), "[]");
                                       ::chmod(homeFile("secret.json").c_str(), 0);
                                       return homeFile("secret.json");
                                   },
                                   EACCES},
                    UnreadableCase{"Folder", [] { return testsupport::TemporaryHome::path(); }, EISDIR},
                    // A FIFO would block a plain read until a writer came.
                    UnreadableCase{"Fifo",
                                   [] {
                                       ::mkfifo(homeFile("pipe.json").c_str(), 0600);
                                       // The expected code for this path is EINVAL, the worker's
                                       // report for a FIFO.
                                       return homeFile("pipe.json");
                                   },
                                   EINVAL}),
    [](const testing::TestParamInfo<UnreadableCase>& param) { return std::string(param.param.name); });

// A worker started off the main thread answers on the queue that started it.
TEST(FileFetcher, AnswersOnTheQueueThatStartedIt) {
    writeFile(homeFile("data.json"), "[]");
    auto worker = RUDFetcherWorker::workerForURLRequest(
        net::URLRequest::requestWithURL(core::URL::fileURL(homeFile("data.json"))));
    ASSERT_TRUE(worker);
    // The label "test.files" is what the completion block must find as its current queue.
    core::DispatchQueue queue("test.files");
    // answered is atomic because the completion block may set it on another thread while runUntil
    // polls it on this one.
    std::atomic<bool> answered{false};
    std::string answeredOn;
    worker->setCompletionBlock([&](long, std::optional<core::Data> data, const net::HTTPHeaders&, core::ErrorPtr) {
        auto current = core::DispatchQueue::current();
        answeredOn = current ? current->label() : "(none)";
        EXPECT_EQ(data, std::optional<core::Data>(core::Data{'[', ']'}));
        answered = true;
    });
    // The lambda captures a copy of the worker pointer, which keeps the worker alive until
    // startFetching runs on the queue.
    queue.async([worker] { worker->startFetching(); });
    ASSERT_TRUE(testsupport::runUntil([&] { return answered.load(); }));
    EXPECT_EQ(answeredOn, "test.files");
}

TEST(FileFetcher, MissingFileEndsTheRunWithItsError) {
    auto pipeline = std::make_shared<FetchOnlyPipeline>();
    // The missing folder "nowhere" makes the read fail with ENOENT. That error ends the run, and
    // the result is nil.
    Outcome outcome = run(*pipeline, core::URL::fileURL(homeFile("nowhere/feed.xml")));
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->is(RUDFileFetcherWorker::ReadErrorDomain, ENOENT)) << outcome.error->description();
    EXPECT_TRUE(outcome.result.isNil());
}

// A whole run from a file: the extension picks the XML parser, whose
// documents the Atom decoder reads.
TEST(FileFetcher, AtomFileOnDiskDecodesLikeAWebAnswer) {
    // The feed comes from the fixtures directory. The check below makes a missing fixture fail
    // here rather than in decoding.
    std::ifstream in(testsupport::FixtureServer::fixturesDirectory() + "/pipeline/kestrel-news.atom");
    std::string feed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(feed.empty());
    // The ".xml" name gives the fetched data an XML type, and per the test comment the extension
    // is what picks the XML parser.
    writeFile(homeFile("news.xml"), feed);
    auto client = std::make_shared<RUDAtomClient>();
    Outcome outcome = run(*client, core::URL::fileURL(homeFile("news.xml")));
    ASSERT_FALSE(outcome.error) << outcome.error->description();
    // The first element of the result is the decoded feed resource. The count of two entries
    // depends on the fixture's contents.
    auto resource = outcome.result[0].objectAs<RUDResource>();
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->modelName(), Value("atom.feed"));
    EXPECT_EQ(resource->fields()["entries"].count(), 2u);
}

}  // namespace
