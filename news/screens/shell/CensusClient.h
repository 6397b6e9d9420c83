#pragma once
// services::CensusClient: the client of the census audience-measurement
// service, which only the kit's own application starts: it is given the
// application's context when the start-up controller is made and the
// labels of the site at launch. The service is an outside one whose client
// library is ours to choose; until a real client is wired in, this stand-in
// keeps what it is given, logs it, and lets tests read what it was asked,
// in order. Nothing is sent anywhere.
//
//   auto& census = services::CensusClient::sharedClient();
//   census.setAppContext(services::CensusClient::applicationContext());
//   census.setLabels({{"ns_site", "redavudavi"}});
//
// Main thread only.

#include <string>
#include <vector>

#include "platform/core/objects/Value.h"
#include "platform/core/threads/ThreadChecker.h"

namespace services {

class CensusClient {
public:
    static CensusClient& sharedClient();

    // The context of the running application: the main bundle's name and
    // version ("KestrelNews 1.0" in the news application).
    static std::string applicationContext();

    void setAppContext(std::string context);
    // The labels every measure carries; a later call replaces them.
    void setLabels(const core::Dictionary& labels);

    const std::string& appContext() const noexcept { return appContext_; }
    const core::Dictionary& labels() const noexcept { return labels_; }
    // Every call in order, for tests: "setAppContext KestrelRadio 1.0",
    // "setLabels ns_site=redavudavi".
    const std::vector<std::string>& calls() const noexcept { return calls_; }
    // Forgets the context, the labels and everything recorded.
    void reset();

private:
    CensusClient() = default;

    std::string appContext_;
    core::Dictionary labels_;
    std::vector<std::string> calls_;
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};

}  // namespace services
