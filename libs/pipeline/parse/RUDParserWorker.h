#pragma once
// RUDParserWorker: parses one fetched body into a RUDParsedDocument and
// reports once, on the main queue, with (document, error). Workers register
// with the parser registry by content type ("RUDParserWorkerRegistration").
//
// CDWJSONParserWorker and CDWXMLParserWorker work on the global queue;
// RUDPassThroughParserWorker serves empty bodies.

#include <functional>

#include "libs/pipeline/fetch/RUDFetchedData.h"
#include "libs/pipeline/parse/RUDParsedDocument.h"
#include "platform/core/objects/Error.h"

class RUDParserWorker : public core::Object {
    CORE_OBJECT(RUDParserWorker)
public:
    using CompletionBlock = std::function<void(core::Ref<RUDParsedDocument> document, core::ErrorPtr error)>;

    // An empty body: the pass-through parser; otherwise the class registered
    // for exactly the content type, else the JSON parser.
    static core::Ref<RUDParserWorker> workerForFetchedData(const core::Ref<RUDFetchedData>& data);

    // Starts parsing; the answer is ignored by the stage. The base does nothing.
    virtual bool parseWithCompletionBlock(CompletionBlock completionBlock);

    const core::Ref<RUDFetchedData>& fetchedData() const noexcept { return fetchedData_; }
    void setFetchedData(core::Ref<RUDFetchedData> data) { fetchedData_ = std::move(data); }

private:
    core::Ref<RUDFetchedData> fetchedData_;
};

class CDWJSONParserWorker : public RUDParserWorker {
    CORE_OBJECT(CDWJSONParserWorker)
public:
    bool parseWithCompletionBlock(CompletionBlock completionBlock) override;
};

class CDWXMLParserWorker : public RUDParserWorker {
    CORE_OBJECT(CDWXMLParserWorker)
public:
    bool parseWithCompletionBlock(CompletionBlock completionBlock) override;
};

class RUDPassThroughParserWorker : public RUDParserWorker {
    CORE_OBJECT(RUDPassThroughParserWorker)
public:
    bool parseWithCompletionBlock(CompletionBlock completionBlock) override;
};
