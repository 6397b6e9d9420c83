/*
 * Chooses a parser worker for each fetched body and runs it. workerForFetchedData picks the
 * pass-through worker for an empty body, else the registry's class for the exact content type,
 * else the JSON worker. The JSON and XML workers parse on the global queue and deliver their
 * completion on the main queue; they are registered by content type and by path expression.
 */
#include "libs/pipeline/parse/RUDParserWorker.h"

#include "platform/core/threads/DispatchQueue.h"
#include "libs/pipeline/registry/RUDParserRegistry.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/formats/JSON.h"

CORE_DEFINE_CLASS(RUDParserWorker, core::Object)

CORE_DEFINE_CLASS(CDWJSONParserWorker, RUDParserWorker, [](core::ClassBuilder<CDWJSONParserWorker>& c) {
    // The protocol marks the class for the registry's scan, which reads the class functions
    // declared below.
    c.protocols({"RUDParserWorkerRegistration"});
    c.classFunction("supportedContentTypes", [](const core::Value&) {
        return core::Value(core::Array{"application/json", "application/x-javascript", "text/javascript",
                                       "text/x-javascript", "text/x-json"});
    });
    // The expression matches paths ending in ".json", e.g. "/feed/items.json".
    c.classFunction("supportedURLPaths", [](const core::Value&) { return core::Value(core::Array{"\\.json$"}); });
})

CORE_DEFINE_CLASS(CDWXMLParserWorker, RUDParserWorker, [](core::ClassBuilder<CDWXMLParserWorker>& c) {
    c.protocols({"RUDParserWorkerRegistration"});
    c.classFunction("supportedContentTypes", [](const core::Value&) {
        return core::Value(core::Array{"text/xml", "application/xml", "application/atom+xml"});
    });
    c.classFunction("supportedURLPaths", [](const core::Value&) { return core::Value(core::Array{"\\.xml$"}); });
})

CORE_DEFINE_CLASS(RUDPassThroughParserWorker, RUDParserWorker)

core::Ref<RUDParserWorker> RUDParserWorker::workerForFetchedData(const core::Ref<RUDFetchedData>& data) {
    core::Ref<RUDParserWorker> worker;
    if (data->data().empty()) {
        worker = std::make_shared<RUDPassThroughParserWorker>();
    } else {
        const core::Class* cls = nullptr;
        if (data->contentType())
            cls = RUDParserRegistry::sharedRegistry()->workerClassForContentType(*data->contentType());
        // A class that cannot be instantiated, or that does not produce a RUDParserWorker, leaves
        // worker null; so does an unregistered type such as "text/html", and the JSON worker takes
        // over.
        if (cls && cls->canInstantiate()) worker = std::dynamic_pointer_cast<RUDParserWorker>(cls->instantiate());
        if (!worker) worker = std::make_shared<CDWJSONParserWorker>();
    }
    // The worker keeps the data; parsing reads it later, off this call.
    worker->setFetchedData(data);
    return worker;
}

// The base starts nothing and never calls the completion.
bool RUDParserWorker::parseWithCompletionBlock(CompletionBlock) { return false; }

namespace {
std::string_view bytesOf(const core::Data& data) {
    return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}
}  // namespace

bool CDWJSONParserWorker::parseWithCompletionBlock(CompletionBlock completionBlock) {
    // Capturing self keeps the worker and its fetched data alive until the background block has
    // run.
    auto self = std::static_pointer_cast<CDWJSONParserWorker>(ref());
    core::DispatchQueue::global().async([self, completionBlock = std::move(completionBlock)] {
        core::ErrorPtr error;
        // The parser is the body's last reader: it takes it, reads it in place
        // when the body left room for the reader's wide loads, and frees it
        // as soon as it is read, before building the tree.
        core::Value value = core::JSON::parse(self->fetchedData()->takeData(), &error);
        core::Ref<RUDParsedDocument> document;
        // On a parse error no document is built: the completion gets null and the error.
        if (!error) {
            // The label is fixed to "application/json" whatever content type the fetch reported.
            document = RUDParsedDocument::documentWithContent(std::move(value), "application/json");
            document->setDocumentURL(self->fetchedData()->sourceURL());
        }
        // Document and error are captured by value and handed to the completion on the main queue.
        core::DispatchQueue::main().async([completionBlock, document, error] { completionBlock(document, error); });
    });
    return true;
}

bool CDWXMLParserWorker::parseWithCompletionBlock(CompletionBlock completionBlock) {
    auto self = std::static_pointer_cast<CDWXMLParserWorker>(ref());
    core::DispatchQueue::global().async([self, completionBlock = std::move(completionBlock)] {
        // The XML layer never reads the network, loads a DTD or expands entities.
        core::ErrorPtr error;
        // Unlike the JSON worker, this reads the body without taking it, so the fetched data still
        // holds it afterwards.
        auto xml = core::XMLDocument::parse(bytesOf(self->fetchedData()->data()), &error, "UTF-8");
        // A failed parse still hands on a document, without content.
        auto document = RUDParsedDocument::documentWithContent(
            xml ? core::Value(std::make_shared<CDWXMLContent>(xml)) : core::Value(), "application/xml");
        // The URL is set even on a failed parse, alongside the error.
        document->setDocumentURL(self->fetchedData()->sourceURL());
        core::DispatchQueue::main().async([completionBlock, document, error] { completionBlock(document, error); });
    });
    return true;
}

bool RUDPassThroughParserWorker::parseWithCompletionBlock(CompletionBlock completionBlock) {
    core::DispatchQueue::main().async([completionBlock = std::move(completionBlock)] {
        // An empty body yields a document with no content and no content type, and no error.
        completionBlock(RUDParsedDocument::documentWithContent(core::Value(), std::nullopt), nullptr);
    });
    return true;
}
