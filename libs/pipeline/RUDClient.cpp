#include "libs/pipeline/RUDClient.h"

#include "libs/pipeline/decode/RUDDecoder.h"
#include "libs/pipeline/fetch/RUDFetcher.h"
#include "libs/pipeline/map/RUDMapper.h"
#include "libs/pipeline/merge/RUDMerger.h"
#include "libs/pipeline/parse/RUDParser.h"
#include "platform/net/URLRequest.h"

CORE_DEFINE_CLASS(RUDClient, RUDPipeline)

void RUDClient::loadPipeline() {
    setComponents(std::vector<core::Ref<RUDPipelineStage>>{
        std::make_shared<RUDFetcher>(), std::make_shared<RUDParser>(), std::make_shared<RUDDecoder>(),
        std::make_shared<RUDMapper>(), std::make_shared<RUDMerger>(context_)});
}

void RUDClient::getURL(const core::URL& url, CompletionBlock completionBlock) {
    process(core::Value(net::URLRequest::requestWithURL(url)), std::move(completionBlock));
}
