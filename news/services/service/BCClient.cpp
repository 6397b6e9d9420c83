// BCClient: the shared client, its properties and hosts, and the reads
// through the pipeline. The posts are in BCClientPosts.cpp, the session in
// BCClientSession.cpp.
#include "news/services/service/BCClient.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

#include "libs/environments/HSEnvironment.h"
#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCModelSupport.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClientSupport.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/store/FetchRequest.h"

CORE_DEFINE_CLASS(BCClient, core::Object)

namespace bcclient {

// This single checker is shared by the helpers in the bcclient namespace; the function-local
// static is initialised once, on first use.
const core::ThreadChecker& mainThreadChecker() {
    static const core::ThreadChecker checker{core::ThreadChecker::mainThread};
    return checker;
}

// A null context is ignored. A failed save is only logged, and callers carry on as if it had
// succeeded.
void saveIgnoringFailure(store::ManagedObjectContext* context) {
    if (!context) return;
    core::ErrorPtr error;
    if (!context->save(&error)) CORE_LOG("cannot save the news store: %@", error);
}

}  // namespace bcclient

namespace {

// The function-local statics avoid static initialisation order problems. The mutex guards only the
// slot, never the client's own members.
std::mutex& sharedClientMutex() {
    static std::mutex mutex;
    return mutex;
}

core::Ref<BCClient>& sharedClientSlot() {
    static core::Ref<BCClient> client;
    return client;
}

// The query string of the options, with "v" = "2" where the operation asks for it.
std::string queryString(const core::Dictionary& options, bool version) {
    // The options are copied, so the caller's dictionary is untouched; "v" overrides any "v" the
    // caller passed.
    core::Dictionary query = options;
    if (version) query.set("v", core::Value("2"));
    return URLQueryString(query);
}

// The identifiers, each escaped, joined by ",".
std::string joinedIdentifiers(const core::Array& identifiers) {
    // For example, two identifiers give "<first>,<second>", with no leading or trailing comma, and
    // an empty array gives an empty string.
    std::string joined;
    for (const core::Value& identifier : identifiers) {
        if (!joined.empty()) joined += ",";
        joined += BCEscapedPathArgument(identifier);
    }
    return joined;
}

// An empty string counts as missing here, unlike the nil-only checks applied to article
// identifiers.
bool emptyIdentifier(const core::Value& identifier) {
    return identifier.isNilOrNull() || (identifier.isString() && identifier.string().empty());
}

// The pipeline's objects as an array (empty when there is none).
core::Array objectsOf(const core::Value& result) { return result.isArray() ? result.array() : core::Array{}; }

}  // namespace

std::string BCEscapedPathArgument(const core::Value& value) {
    // Non-string values, such as numbers, are escaped through their description text.
    return stringByAddingAllPercentEscapesUsingEncoding(value.isString() ? value.string() : value.description());
}

// ---- the shared client and its properties -----------------------------------------

BCClient::BCClient() { account_ = storedAccount(); }

// The client is created lazily under the lock. After resetSharedClient, the next call builds a new
// client, while existing holders keep the old one alive.
core::Ref<BCClient> BCClient::sharedClient() {
    std::lock_guard<std::mutex> lock(sharedClientMutex());
    auto& client = sharedClientSlot();
    if (!client) client = std::make_shared<BCClient>();
    return client;
}

void BCClient::resetSharedClient() {
    std::lock_guard<std::mutex> lock(sharedClientMutex());
    sharedClientSlot() = nullptr;
}

const std::string& BCClient::userAgent() { return RUDClient::applicationUserAgent(); }

// The value is cached only after a successful parse. A missing, non-string or unparsable
// "brivo.hostname" leaves it empty, and it is retried on each call.
std::optional<core::URL> BCClient::hostURL() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!hostURL_) {
        core::Value host = HSEnvironment::sharedEnvironment()->settings()["brivo.hostname"];
        if (host.isString()) hostURL_ = core::URL::parse(host.string());
    }
    return hostURL_;
}

const core::Ref<store::ManagedObjectContext>& BCClient::managedObjectContext() {
    CORE_CHECK_THREAD(threadChecker_);
    // The context is fetched once from the default document and kept for the client's lifetime.
    if (!context_) context_ = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    return context_;
}

const core::Ref<RUDClient>& BCClient::client() {
    CORE_CHECK_THREAD(threadChecker_);
    // The pipeline client is built on first use and pulls in the context, so the context is always
    // resolved first.
    if (!client_) client_ = std::make_shared<RUDClient>(managedObjectContext());
    return client_;
}

core::Ref<net::URLRequest> BCClient::urlRequestForURL(const core::URL& url) const {
    CORE_CHECK_THREAD(threadChecker_);
    auto request = net::URLRequest::requestWithURL(url);
    request->setValueForHTTPHeaderField(userAgent(), "User-Agent");
    return request;
}

void BCClient::rememberHost(const core::URL& host) {
    CORE_CHECK_THREAD(threadChecker_);
    if (auto root = core::URL::parse("/", host)) usedHosts_.insert(root->absoluteString());
}

std::vector<core::URL> BCClient::newsHosts() {
    CORE_CHECK_THREAD(threadChecker_);
    // This is the union of hosts used by requests, the configured host, and every stored
    // Instance's host. A failed fetch only contributes no instance hosts.
    std::set<std::string> hosts = usedHosts_;
    if (auto host = hostURL()) hosts.insert(host->absoluteString());
    store::FetchRequest request("Instance");
    core::ErrorPtr error;
    if (auto instances = managedObjectContext()->executeFetchRequest(request, &error)) {
        for (const auto& object : *instances) {
            auto instance = std::dynamic_pointer_cast<BCInstance>(object);
            if (!instance) continue;
            if (auto host = instance->hostURL()) hosts.insert(host->absoluteString());
        }
    }
    std::vector<core::URL> urls;
    // Iterating the string set gives sorted, duplicate-free URLs; strings that no longer parse are
    // dropped.
    for (const std::string& text : hosts) {
        if (auto url = core::URL::parse(text)) urls.push_back(*url);
    }
    return urls;
}

// ---- reads -----------------------------------------------------------------------------

std::size_t BCClient::maximumBodySizeForPage(const Options& options) {
    // The limit is 64 KiB per requested item ("a"), with a floor of 1 MiB. For example, a=10 gives
    // 1 MiB and a=32 gives 2 MiB. A missing, non-numeric or non-positive count gives 0.
    const core::Value& count = options.get("a");
    if (!count.isNumber() || count.integerValue() <= 0) return 0;
    constexpr std::size_t perItem = 64 * 1024, least = 1024 * 1024;
    auto items = static_cast<std::size_t>(count.integerValue());
    // Dividing first avoids overflowing the multiplication; any count whose product would pass
    // DefaultMaximumBodySize gives 0.
    if (items > net::HTTPFetcher::DefaultMaximumBodySize / perItem) return 0;
    return std::max(least, items * perItem);
}

void BCClient::process(const std::string& path, const std::optional<core::URL>& host, Completion completion,
                       std::size_t maximumBodySize) {
    CORE_CHECK_THREAD(threadChecker_);
    // The path is resolved against the host, and only http and https results are sent.
    std::optional<core::URL> url = host ? core::URL::parse(path, *host) : std::nullopt;
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        // A host that the news data left empty is not a programming error:
        // the operation ends with an error instead.
        auto error = core::Error::make(BCClientErrorDomain, BCClientErrorMissingHost,
                                       core::Dictionary{{"NSLocalizedDescription", "Invalid instance hostname"}});
        // The error is delivered asynchronously on the main queue, so the completion always runs
        // after process returns, as it does on the network path.
        core::DispatchQueue::main().async([completion = std::move(completion), error] {
            if (completion) completion(core::Value(), error);
        });
        return;
    }
    // The host is remembered only when a request is actually sent, which lets newsHosts include
    // it.
    rememberHost(*host);
    auto request = urlRequestForURL(*url);
    request->setMaximumBodySize(maximumBodySize);
    client()->process(core::Value(request),
                      [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                          if (completion) completion(result, std::move(error));
                      });
}

void BCClient::listInstance(Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // The instance listing uses its own fixed body limit rather than a page-based one.
    process("/actu/mobile/arbo/", hostURL(), std::move(completion), InstanceListingMaximumBodySize);
}

void BCClient::listLatestArticlesFromHostname(const std::optional<core::URL>& host, const Options& options,
                                              Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // For example, options {"a": 20} add a=20 and v=2 to the query, and the body limit becomes
    // 1.25 MiB.
    process("/actu/mobile/get_fil.json?" + queryString(options, true), host, std::move(completion),
            maximumBodySizeForPage(options));
}

void BCClient::listArticlesForThema(const core::Value& themaIdentifier, const std::optional<core::URL>& host,
                                    const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!emptyIdentifier(themaIdentifier), "Invalid thema identifier");
    std::optional<core::URL> resolvedHost = host;
    // When the thema's instance gives no host, the request falls back to the configured host,
    // after logging.
    if (!resolvedHost) {
        CORE_LOG("Invalid thema (%@), it doesn't belong to any instance !", themaIdentifier);
        resolvedHost = hostURL();
    }
    if (themaIdentifier.isString() && themaIdentifier.string() == BCThemaMyThemaIdentifier) {
        // This only logs; the request is still sent.
        CORE_LOG("Abnormal request to interrnal thema !!");
    }
    process("/actu/mobile/get_fil.json?id_thema=" + BCEscapedPathArgument(themaIdentifier) + "&" +
                queryString(options, true),
            resolvedHost, std::move(completion), maximumBodySizeForPage(options));
}

void BCClient::searchArticlesWithSearchPattern(const std::string& pattern, const std::optional<core::URL>& host,
                                               const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!pattern.empty(), "Invalid search pattern");
    process("/actu/mobile/search/?q=" + stringByAddingAllPercentEscapesUsingEncoding(pattern) + "&" +
                queryString(options, true),
            host, std::move(completion), maximumBodySizeForPage(options));
}

void BCClient::searchDossiersWithSearchPattern(const std::string& pattern, const std::optional<core::URL>& host,
                                               const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!pattern.empty(), "Invalid search pattern");
    // The dossier search gets no "v" parameter.
    process("/world/api/search_and_sort_by_interest.json/?search=" +
                stringByAddingAllPercentEscapesUsingEncoding(pattern) + "&" + queryString(options, false),
            host, std::move(completion), maximumBodySizeForPage(options));
}

void BCClient::listArticlesFromDossiers(const core::Array& dossierIdentifiers, const std::optional<core::URL>& host,
                                        const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!dossierIdentifiers.empty(), "Invalid list of dossier identifier");
    process("/actu/mobile/get_fil.json/argv/id_world_index/" + joinedIdentifiers(dossierIdentifiers) + "?" +
                queryString(options, true),
            host, std::move(completion), maximumBodySizeForPage(options));
}

void BCClient::listUnreadArticlesFromDossiers(const core::Array& dossierIdentifiers,
                                              const std::optional<core::URL>& host, const Options& options,
                                              Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!dossierIdentifiers.empty(), "Invalid list of dossier identifier");
    process(
        "/actu/mobile/get_fil.json/argv/id_world_index/" + joinedIdentifiers(dossierIdentifiers) + "/unread/1/?" +
            queryString(options, false),
        host,
        [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
            // Only on success are the returned articles marked unread, and the change is saved
            // through the current user's context.
            if (result.isArray() && !error) {
                for (const core::Value& object : result.array()) {
                    if (auto article = object.objectAs<BCArticle>()) article->setRead(false);
                }
                if (auto user = BCUser::currentUser()) bcclient::saveIgnoringFailure(user->managedObjectContext());
            }
            if (completion) completion(result, std::move(error));
        },
        maximumBodySizeForPage(options));
}

void BCClient::readArticle(const core::Value& articleIdentifier, const std::optional<core::URL>& host,
                           Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!articleIdentifier.isNilOrNull(), "Invalid article identifier");
    // When no host is given, the configured host is used.
    process("/actu/mobile/get_article/?id_article=" + BCEscapedPathArgument(articleIdentifier), host ? host : hostURL(),
            [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                auto objects = objectsOf(result);
                // Of the decoded objects, only the last is passed on; with none, the completion
                // gets nil.
                if (completion) completion(objects.empty() ? core::Value() : objects.back(), std::move(error));
            });
}

void BCClient::readDossier(const core::Value& dossierIdentifier, const std::optional<core::URL>& host,
                           Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!emptyIdentifier(dossierIdentifier), "Invalid dossier identifier");
    process("/world/api/get_info?id_world_index=" + BCEscapedPathArgument(dossierIdentifier), host ? host : hostURL(),
            [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                auto objects = objectsOf(result);
                if (completion) completion(objects.empty() ? core::Value() : objects.back(), std::move(error));
            });
}

void BCClient::listDossiersForUser(const core::Value& userIdentifier, const std::optional<core::URL>& host,
                                   Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!emptyIdentifier(userIdentifier), "Invalid user identifier");
    process("/like/api/get_membre_world.json?id_membre=" + BCEscapedPathArgument(userIdentifier), host,
            [userIdentifier, completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                auto user = BCUser::currentUser();
                // The dossiers are linked only to the user they were asked
                // for: a reader who logged out, or another who logged in,
                // while the request ran gets none of them.
                if (result.isArray() && !error && user && user->identifier().isEqual(userIdentifier) &&
                    user->managedObjectContext()) {
                    core::Array returned = result.array();
                    auto linked = bcmodel::fetch(*user->managedObjectContext(), "Dossier",
                                                 store::Predicate::withFormat("user == %@", {core::Value(user)}));
                    // Dossiers linked to this user but absent from the answer are unlinked. For
                    // example, linked {A, B} and returned {B, C} leave B and C linked to the user
                    // and A unlinked.
                    for (const auto& dossier : linked) {
                        bool stillFollowed = false;
                        for (const core::Value& object : returned) {
                            if (object.objectAs<store::ManagedObject>() == dossier) stillFollowed = true;
                        }
                        if (!stillFollowed) dossier->setValueForKey(core::Value(), "user");
                    }
                    for (const core::Value& object : returned) {
                        if (auto dossier = object.objectAs<BCDossier>())
                            dossier->setValueForKey(core::Value(user), "user");
                    }
                    bcclient::saveIgnoringFailure(user->managedObjectContext());
                }
                if (completion) completion(result, std::move(error));
            });
}

void BCClient::listCommentsForArticle(const core::Value& articleIdentifier, const std::optional<core::URL>& host,
                                      const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!articleIdentifier.isNilOrNull(), "Invalid article identifier");
    // Capturing self keeps the client alive and gives the callback its managed object context.
    auto self = std::static_pointer_cast<BCClient>(ref());
    process(
        "/diz/api/get?type=article&id_type=" + BCEscapedPathArgument(articleIdentifier) + "&" +
            queryString(options, true),
        host ? host : hostURL(),
        [self, articleIdentifier, completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
            if (result.isArray() && !error) {
                // Each returned comment is pointed at the article found by identifier. The save
                // runs only when that article exists.
                auto article = BCArticle::articleWithIdentifier(articleIdentifier, self->managedObjectContext());
                for (const core::Value& object : result.array()) {
                    if (auto comment = object.objectAs<store::ManagedObject>())
                        comment->setValueForKey(core::Value(article), "article");
                }
                if (article) bcclient::saveIgnoringFailure(article->managedObjectContext());
            }
            if (completion) completion(result, std::move(error));
        },
        maximumBodySizeForPage(options));
}

void BCClient::currentSessionWithCompletion(Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // The shared client's host is used, not this instance's own cached host.
    process("/sess", sharedClient()->hostURL(),
            [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                auto objects = objectsOf(result);
                if (completion) completion(objects.empty() ? core::Value() : objects.back(), std::move(error));
            });
}
