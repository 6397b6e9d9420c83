/*
 * Runs stored objects through a REST pipeline. Each public operation wraps its arguments in a
 * CDWRESTRequest carrying the host URL, then hands it to the inherited process. The per-object
 * operations replace the run's result with the caller's own object on success. Listing passes the
 * pipeline's result straight through.
 */
#include "libs/pipeline/rest/CDWRESTClient.h"

#include "libs/pipeline/decode/RUDDecoder.h"
#include "libs/pipeline/fetch/RUDFetcher.h"
#include "libs/pipeline/map/RUDMapper.h"
#include "libs/pipeline/merge/RUDMerger.h"
#include "libs/pipeline/parse/RUDParser.h"
#include "libs/pipeline/rest/CDWRESTMapper.h"

CORE_DEFINE_CLASS(CDWRESTClient, RUDPipeline)

core::Ref<CDWRESTClient> CDWRESTClient::clientWithManagedObjectContext(core::Ref<store::ManagedObjectContext> context,
                                                                       std::optional<core::URL> hostURL) {
    // An empty host URL is refused like a missing one, since every request path is resolved
    // against it.
    if (!context || !hostURL || hostURL->isEmpty()) return nullptr;
    return std::make_shared<CDWRESTClient>(std::move(context), std::move(*hostURL));
}

// The REST mapper must come first: it turns the CDWRESTRequest into the URL request the later
// stages work from. The merger gets the context held at the time the pipeline is loaded.
void CDWRESTClient::loadPipeline() {
    setComponents(std::vector<core::Ref<RUDPipelineStage>>{
        std::make_shared<CDWRESTMapper>(), std::make_shared<RUDFetcher>(), std::make_shared<RUDParser>(),
        std::make_shared<RUDDecoder>(), std::make_shared<RUDMapper>(), std::make_shared<RUDMerger>(context_)});
}

// Non-list operations pass no entity name, so the mapper takes it from the object's class.
core::Ref<CDWRESTRequest> CDWRESTClient::makeRequest(CDWRESTOperation operation, const core::Value& object,
                                                     std::optional<std::string> entityName) const {
    auto request = std::make_shared<CDWRESTRequest>();
    request->setObject(object);
    request->setEntityName(std::move(entityName));
    request->setOperation(operation);
    request->setHostURL(hostURL_);
    return request;
}

// The object is captured by value so the completion returns what the caller passed in. Success
// needs both a non-nil result and no error; otherwise the block gets nil and the error.
void CDWRESTClient::runOperation(CDWRESTOperation operation, const core::Value& object,
                                 ObjectCompletionBlock completionBlock) {
    process(core::Value(makeRequest(operation, object, std::nullopt)),
            [object, completionBlock = std::move(completionBlock)](const core::Value& result, core::ErrorPtr error) {
                // A null completion block is allowed; the run still takes place.
                if (!completionBlock) return;
                // The merged objects are not handed on; the object is, when the run succeeded.
                completionBlock(!result.isNil() && !error ? object : core::Value(), error);
            });
}

void CDWRESTClient::readObject(const core::Value& object, ObjectCompletionBlock completionBlock) {
    runOperation(CDWRESTOperationRead, object, std::move(completionBlock));
}

void CDWRESTClient::updateObject(const core::Value& object, ObjectCompletionBlock completionBlock) {
    runOperation(CDWRESTOperationUpdate, object, std::move(completionBlock));
}

void CDWRESTClient::createObject(const core::Value& object, ObjectCompletionBlock completionBlock) {
    runOperation(CDWRESTOperationCreate, object, std::move(completionBlock));
}

void CDWRESTClient::deleteObject(const core::Value& object, ObjectCompletionBlock completionBlock) {
    runOperation(CDWRESTOperationDelete, object, std::move(completionBlock));
}

void CDWRESTClient::listEntityNamed(const std::string& entityName, CompletionBlock completionBlock) {
    // A nil object fills no placeholder, so this works only with list templates that have no
    // "${…}": any placeholder ends the run with the missing-value error.
    listEntityNamed(entityName, core::Value(), std::move(completionBlock));
}

void CDWRESTClient::listEntityNamed(const std::string& entityName, const core::Value& object,
                                    CompletionBlock completionBlock) {
    process(core::Value(makeRequest(CDWRESTOperationList, object, entityName)), std::move(completionBlock));
}
