/*
 * Builds the service path for each read, resolves it against the environment's host and hands a
 * GET request to the data pipeline client, whose answer reaches the completion. The host, store
 * context and pipeline client are made on first use and cached; a setter can supply each
 * beforehand. A read that cannot be built reports KRClientErrorInvalidPath on the main queue
 * without a request. The current show and track reads share one helper that also writes the answer
 * into a relation of the radio.
 */
#include "radio/core/service/KRClient.h"

#include "libs/environments/HSEnvironment.h"
#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/files/Paths.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"

CORE_DEFINE_CLASS(KRClient, core::Object)

namespace {

// The identifier as its text, escaped: it is put in a query string.
std::string pathArgument(const core::Value& identifier) {
    // The identifier's description is escaped so that characters such as & or = cannot split the
    // query.
    return stringByAddingAllPercentEscapesUsingEncoding(identifier.description());
}

}  // namespace

const std::string& KRClient::userAgent() { return RUDClient::applicationUserAgent(); }

std::optional<core::URL> KRClient::hostURL() {
    CORE_CHECK_THREAD(threadChecker_);
    // The setting is read only while no host is cached: a missing or unparsable one leaves it
    // empty and is read again next call, while a cached host stays until setHostURL.
    if (!hostURL_) {
        core::Value host = HSEnvironment::sharedEnvironment()->settings()["kestrelradio.hostname"];
        if (host.isString()) hostURL_ = core::URL::parse(host.string());
    }
    return hostURL_;
}

const core::Ref<store::ManagedObjectContext>& KRClient::managedObjectContext() {
    CORE_CHECK_THREAD(threadChecker_);
    // The store context defaults to the default document's, so the pipeline writes into the same
    // store the application reads.
    if (!context_) context_ = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    return context_;
}

const core::Ref<RUDClient>& KRClient::client() {
    CORE_CHECK_THREAD(threadChecker_);
    // The pipeline client is made with the context as it is on first use; a context set later does
    // not reach an existing client.
    if (!client_) client_ = std::make_shared<RUDClient>(managedObjectContext());
    return client_;
}

core::Ref<net::URLRequest> KRClient::urlRequestForURL(const core::URL& url) const {
    auto request = net::URLRequest::requestWithURL(url);
    request->setValueForHTTPHeaderField(userAgent(), "User-Agent");
    return request;
}

void KRClient::process(const std::string& path, Completion completion, std::size_t maximumBodySize) {
    CORE_CHECK_THREAD(threadChecker_);
    auto host = hostURL();
    // With no host there is no URL, so every read fails with KRClientErrorInvalidPath.
    std::optional<core::URL> url = host ? core::URL::parse(path, *host) : std::nullopt;
    // Server-given paths may be relative or full URLs; only http and https
    // addresses are read (never a file or another scheme).
    if (path.empty() || !url || (url->scheme() != "http" && url->scheme() != "https")) {
        auto error = core::Error::make(KRClientErrorDomain, KRClientErrorInvalidPath, core::Dictionary{{"path", path}});
        // The error is delivered asynchronously on the main queue, like a pipeline answer, so a
        // caller never sees its completion run inside the call.
        core::DispatchQueue::main().async([completion = std::move(completion), error] {
            if (completion) completion(core::Value(), error);
        });
        return;
    }
    auto request = urlRequestForURL(*url);
    request->setMaximumBodySize(maximumBodySize);
    client()->process(core::Value(request),
                      [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                          if (completion) completion(result, std::move(error));
                      });
}

void KRClient::listRadios(Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    process("/radio/api/get_radio.json/", std::move(completion));
}

void KRClient::listShowsWithOptions(const core::Dictionary& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    process("/programme/main/get.json/?" + URLQueryString(options), std::move(completion));
}

void KRClient::listPodcastsForShow(const core::Ref<KRShow>& show, const core::Dictionary& options,
                                   Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(show != nullptr, "Invalid show identifier");
    std::string path =
        "/podcast/main/get.json/?id_world_index=" + pathArgument(show->identifier()) + "&" + URLQueryString(options);
    process(path, [show, completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
        // On success each stored object in the answer is tied to the show; entries that are not
        // managed objects are left as they are, and on an error nothing is tied.
        if (result.isArray() && !error) {
            for (const core::Value& podcast : result.array()) {
                if (auto object = podcast.objectAs<store::ManagedObject>())
                    object->setValueForKey(core::Value(show), "show");
            }
        }
        if (completion) completion(result, std::move(error));
    });
}

void KRClient::listYoutubeVideosWithOptions(const core::Dictionary& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    process("/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio?" + URLQueryString(options),
            std::move(completion));
}

void KRClient::listTrackHistoryForRadio(const core::Value& radioIdentifier, const core::Dictionary& options,
                                        Completion completion) {
    process("/radio/api/get_all_events/?id_radio=" + pathArgument(radioIdentifier) + "&" + URLQueryString(options),
            std::move(completion));
}

void KRClient::readCurrentObject(const core::Ref<KRRadio>& radio, const char* pathKey, const char* relationKey,
                                 const char* entityName, Completion completion) {
    // A null radio reports KRClientErrorInvalidPath on the main queue, like an unusable path,
    // without a request.
    if (!radio) {
        core::DispatchQueue::main().async([completion = std::move(completion)] {
            if (completion) completion(core::Value(), core::Error::make(KRClientErrorDomain, KRClientErrorInvalidPath));
        });
        return;
    }
    // A missing or non-text path becomes empty, which process refuses.
    std::string path = radio->valueForKey(pathKey).stringOr("");
    process(
        path,
        [radio, relationKey, entityName, completion = std::move(completion)](const core::Value& result,
                                                                             core::ErrorPtr error) {
            if (!error && result.isArray()) {
                // The path comes from the server: an answer of another kind than
                // the relation holds is read as no object.
                auto last = result.count() ? result.array().back().objectAs<store::ManagedObject>() : nullptr;
                if (last && last->entity().name() != entityName) last = nullptr;
                radio->setValueForKey(core::Value(last), relationKey);
            }
            // The relation is read back after the write, so on an error or a non-array answer the
            // completion gets the value it had before.
            if (completion) completion(radio->valueForKey(relationKey), std::move(error));
        },
        CurrentObjectMaximumBodySize);
}

void KRClient::currentShowForRadio(const core::Ref<KRRadio>& radio, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    readCurrentObject(radio, "currentShowURL", "currentShow", "Show", std::move(completion));
}

void KRClient::currentTrackForRadio(const core::Ref<KRRadio>& radio, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    readCurrentObject(radio, "currentTrackURL", "currentTrack", "Track", std::move(completion));
}
