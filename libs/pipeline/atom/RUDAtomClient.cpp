/*
 * Runs fetch, parse and decode with no mapping or merge, so the result is the decoded resources.
 * getURL wraps the URL in a plain request.
 */
#include "libs/pipeline/atom/RUDAtomClient.h"

#include "libs/pipeline/decode/RUDDecoder.h"
#include "libs/pipeline/fetch/RUDFetcher.h"
#include "libs/pipeline/parse/RUDParser.h"
#include "platform/net/URLRequest.h"

CORE_DEFINE_CLASS(RUDAtomClient, RUDPipeline)

void RUDAtomClient::loadPipeline() {
    setComponents(std::vector<core::Ref<RUDPipelineStage>>{
        std::make_shared<RUDFetcher>(), std::make_shared<RUDParser>(), std::make_shared<RUDDecoder>()});
}

void RUDAtomClient::getURL(const core::URL& url, CompletionBlock completionBlock) {
    process(core::Value(net::URLRequest::requestWithURL(url)), std::move(completionBlock));
}
