#pragma once
// RUDClient: the standard pipeline: a URL request in, the managed objects that
// the answer describes out, as objects of the client's context.
//
//   auto client = std::make_shared<RUDClient>(context);
//   client->process(core::Value(request), [](const core::Value& objects, core::ErrorPtr error) { ... });

#include <string>

#include "libs/pipeline/core/RUDPipeline.h"
#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObjectContext.h"

class RUDClient : public RUDPipeline {
    CORE_OBJECT(RUDClient)
public:
    RUDClient() = default;
    explicit RUDClient(core::Ref<store::ManagedObjectContext> context) : context_(std::move(context)) {}

    // The context merges write into. The merge stage keeps the context the
    // client had at its first run.
    const core::Ref<store::ManagedObjectContext>& managedObjectContext() const noexcept { return context_; }
    void setManagedObjectContext(core::Ref<store::ManagedObjectContext> context) { context_ = std::move(context); }

    // Runs a plain GET request for the URL.
    void getURL(const core::URL& url, CompletionBlock completionBlock);

    // The application's User-Agent for its web services, made once:
    // "<display name> <version> (<device model>; <system> <release>; <locale>)"
    // from the main bundle's Info and the system, with control characters
    // replaced by spaces so that it is always one header line.
    static const std::string& applicationUserAgent();

protected:
    // Fetch, parse, decode, map, merge.
    void loadPipeline() override;

private:
    core::Ref<store::ManagedObjectContext> context_;
};
