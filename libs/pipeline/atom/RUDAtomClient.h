#pragma once
// RUDAtomClient: a pipeline of three stages (fetch, parse, decode) that
// hands its caller the decoded resources of an Atom feed without mapping or
// storing them: the result is an array holding the feed resource.
//
//   auto client = std::make_shared<RUDAtomClient>();
//   client->getURL(url, [](const core::Value& resources, core::ErrorPtr error) {
//       auto feed = resources[0].objectAs<RUDResource>();
//       for (const auto& entry : feed->fields()["entries"].array()) ...
//   });

#include "libs/pipeline/core/RUDPipeline.h"
#include "platform/core/formats/URL.h"

class RUDAtomClient : public RUDPipeline {
    CORE_OBJECT(RUDAtomClient)
public:
    // Runs a plain GET request for the URL; the result and error are the run's.
    void getURL(const core::URL& url, CompletionBlock completionBlock);

protected:
    // Fetch, parse, decode.
    void loadPipeline() override;
};
