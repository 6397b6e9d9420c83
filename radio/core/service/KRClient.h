#pragma once
// KRClient: the client of the radio web service. Each operation builds one
// GET request for a path of the service, relative to the host that the
// environment's "kestrelradio.hostname" names, and runs it through the data
// pipeline, which merges the answer into the radio store and calls back on
// the main thread with the stored objects. The client keeps no cache of its
// own (the store is the cache) and saves nothing (the store's document does).
//
//   auto client = std::make_shared<KRClient>();
//   client->listRadios([](const core::Value& radios, core::ErrorPtr error) { ... });
//   client->listShowsWithOptions(core::Dictionary{{"de", 30u}, {"a", 30u}}, completion);
//
// Main thread only. Completions may be empty.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "libs/pipeline/RUDClient.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/core/formats/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/store/ManagedObjectContext.h"

class KRRadio;
class KRShow;

// A current-show or current-track path given by the server that does not
// lead to an http or https address.
inline constexpr const char* KRClientErrorDomain = "diz.tenvora.KRClientErrorDomain";
inline constexpr long KRClientErrorInvalidPath = 1;

class KRClient : public core::Object {
    CORE_OBJECT(KRClient)

public:
    // (result, error): the list operations give an array of stored objects or
    // nothing; the current show and track give one object or nothing.
    using Completion = std::function<void(const core::Value& result, core::ErrorPtr error)>;

    KRClient() = default;

    // ---- operations ------------------------------------------------------------------
    void listRadios(Completion completion);
    void listShowsWithOptions(const core::Dictionary& options, Completion completion);
    // Ties every returned podcast to the show. A missing show is a programming error.
    void listPodcastsForShow(const core::Ref<KRShow>& show, const core::Dictionary& options, Completion completion);
    void listYoutubeVideosWithOptions(const core::Dictionary& options, Completion completion);
    void listTrackHistoryForRadio(const core::Value& radioIdentifier, const core::Dictionary& options,
                                  Completion completion);
    // Read the radio's own server-given path and set the radio's currentShow
    // (currentTrack) to the answer's last object, or clear it for an empty
    // answer. The completion gets the relation as it is afterwards: on an
    // error, the value it had before. An answer past
    // CurrentObjectMaximumBodySize is refused as it arrives
    // (net::URLErrorDataLengthExceedsMaximum): nothing of it is read or stored.
    void currentShowForRadio(const core::Ref<KRRadio>& radio, Completion completion);
    void currentTrackForRadio(const core::Ref<KRRadio>& radio, Completion completion);
    // The largest answer of a current show or track: one object in its
    // envelope is a few hundred bytes, a list of them far less than this.
    static constexpr std::size_t CurrentObjectMaximumBodySize = 1024 * 1024;

    // ---- requests --------------------------------------------------------------------
    // A GET request for the URL with the "User-Agent" header.
    core::Ref<net::URLRequest> urlRequestForURL(const core::URL& url) const;
    // "<display name> <build> (<device model>; <system name> <system version>; <locale>)", made once.
    static const std::string& userAgent();

    // ---- properties, made on first use -------------------------------------------------
    std::optional<core::URL> hostURL();
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }
    const core::Ref<store::ManagedObjectContext>& managedObjectContext();
    void setManagedObjectContext(core::Ref<store::ManagedObjectContext> context) { context_ = std::move(context); }
    const core::Ref<RUDClient>& client();
    void setClient(core::Ref<RUDClient> client) { client_ = std::move(client); }

private:
    // Runs a GET for `path` resolved against the host; the completion gets
    // the pipeline's answer. `maximumBodySize` bounds the answer (0: the
    // fetcher's own bound).
    void process(const std::string& path, Completion completion, std::size_t maximumBodySize = 0);
    void readCurrentObject(const core::Ref<KRRadio>& radio, const char* pathKey, const char* relationKey,
                           const char* entityName, Completion completion);

    std::optional<core::URL> hostURL_;
    core::Ref<store::ManagedObjectContext> context_;
    core::Ref<RUDClient> client_;
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
