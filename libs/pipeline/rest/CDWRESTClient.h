#pragma once
// CDWRESTClient: reads, updates, creates, deletes and lists stored objects
// against a web service that names its resources by URL path templates (see
// CDWRESTMapperRegistry). A pipeline of six stages: the REST mapper, then
// fetch, parse, decode, map and merge into the client's context.
//
//   auto client = CDWRESTClient::clientWithManagedObjectContext(context, hostURL);
//   client->updateObject(core::Value(station), [](const core::Value& station, core::ErrorPtr error) { ... });
//   client->listEntityNamed("Station", [](const core::Value& stations, core::ErrorPtr error) { ... });
//
// A delete that succeeds leaves the local object in place: only the answer's
// resources are merged.

#include <functional>
#include <optional>
#include <string>

#include "libs/pipeline/core/RUDPipeline.h"
#include "libs/pipeline/rest/CDWRESTRequest.h"
#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObjectContext.h"

class CDWRESTClient : public RUDPipeline {
    CORE_OBJECT(CDWRESTClient)
public:
    // Called with the object operated on when the run succeeded, else with nil and the run's error.
    using ObjectCompletionBlock = std::function<void(const core::Value& object, core::ErrorPtr error)>;

    CDWRESTClient() = default;
    CDWRESTClient(core::Ref<store::ManagedObjectContext> context, core::URL hostURL)
        : context_(std::move(context)), hostURL_(std::move(hostURL)) {}
    // Null when the context or the host URL is missing.
    static core::Ref<CDWRESTClient> clientWithManagedObjectContext(core::Ref<store::ManagedObjectContext> context,
                                                                   std::optional<core::URL> hostURL);

    void readObject(const core::Value& object, ObjectCompletionBlock completionBlock);
    void updateObject(const core::Value& object, ObjectCompletionBlock completionBlock);
    void createObject(const core::Value& object, ObjectCompletionBlock completionBlock);
    void deleteObject(const core::Value& object, ObjectCompletionBlock completionBlock);
    // The merged objects in the order of the answer's resources, and the run's error.
    void listEntityNamed(const std::string& entityName, CompletionBlock completionBlock);
    // The same, with an object that fills the list's path template.
    void listEntityNamed(const std::string& entityName, const core::Value& object, CompletionBlock completionBlock);

    const core::URL& hostURL() const noexcept { return hostURL_; }
    void setHostURL(core::URL url) { hostURL_ = std::move(url); }
    const core::Ref<store::ManagedObjectContext>& managedObjectContext() const noexcept { return context_; }
    void setManagedObjectContext(core::Ref<store::ManagedObjectContext> context) { context_ = std::move(context); }

protected:
    // REST mapper, fetch, parse, decode, map, merge (into the context of the first run).
    void loadPipeline() override;

private:
    void runOperation(CDWRESTOperation operation, const core::Value& object, ObjectCompletionBlock completionBlock);
    core::Ref<CDWRESTRequest> makeRequest(CDWRESTOperation operation, const core::Value& object,
                                          std::optional<std::string> entityName) const;

    core::Ref<store::ManagedObjectContext> context_;
    core::URL hostURL_;
};
