#include "news/services/service/BCClient.h"

#include <cstdlib>
#include <mutex>

#include "libs/accounts/HSAccount.h"
#include "libs/accounts/HSAccountStore.h"
#include "libs/accounts/HSAccountType.h"
#include "libs/environments/HSEnvironment.h"
#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"
#include "news/services/service/BCAccountType.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCModelSupport.h"
#include "news/services/service/BCSecretFormAuthorizer.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/store/FetchRequest.h"

CORE_DEFINE_CLASS(BCClient, core::Object)

namespace {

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
    core::Dictionary query = options;
    if (version) query.set("v", core::Value("2"));
    return URLQueryString(query);
}

// The identifiers, each escaped, joined by ",".
std::string joinedIdentifiers(const core::Array& identifiers) {
    std::string joined;
    for (const core::Value& identifier : identifiers) {
        if (!joined.empty()) joined += ",";
        joined += BCEscapedPathArgument(identifier);
    }
    return joined;
}

bool emptyIdentifier(const core::Value& identifier) {
    return identifier.isNilOrNull() || (identifier.isString() && identifier.string().empty());
}

// The pipeline's objects as an array (empty when there is none).
core::Array objectsOf(const core::Value& result) { return result.isArray() ? result.array() : core::Array{}; }

// The "errno" of a status entry: a number, or a text that is exactly an
// integer; none for anything else.
std::optional<long> statusOfEntry(const core::Value& entry) {
    const core::Value& status = entry.isDictionary() ? entry["errno"] : core::Value();
    if (status.isNumber()) return static_cast<long>(status.integerValue());
    if (status.isString()) {
        const std::string& text = status.string();
        if (text.empty()) return std::nullopt;
        char* end = nullptr;
        long value = std::strtol(text.c_str(), &end, 10);
        if (end && *end == '\0') return value;
    }
    return std::nullopt;
}

core::ErrorPtr serviceError(long code, const core::Value& entry) {
    const core::Value& message = entry.isDictionary() ? entry["msg"] : core::Value();
    if (message.isString()) return core::Error::make(BCClientAPIErrorDomain, code, message.string());
    return core::Error::make(BCClientAPIErrorDomain, code);
}

core::ErrorPtr missingStatusError(const std::string& requestCode) {
    return core::Error::make(BCClientErrorDomain, BCClientErrorMissingStatus,
                             core::Dictionary{{"NSLocalizedDescription", "The news service's answer holds no status."},
                                              {"requestCode", requestCode}});
}

core::Value parseBody(const core::Data& body, core::ErrorPtr* error) {
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    return core::JSON::parse(text, error);
}

// The rule of the static members that touch the session: the main thread.
const core::ThreadChecker& mainThreadChecker() {
    static const core::ThreadChecker checker{core::ThreadChecker::mainThread};
    return checker;
}

void saveIgnoringFailure(store::ManagedObjectContext* context) {
    if (!context) return;
    core::ErrorPtr error;
    if (!context->save(&error)) CORE_LOG("cannot save the news store: %@", error);
}

}  // namespace

std::string BCEscapedPathArgument(const core::Value& value) {
    return stringByAddingAllPercentEscapesUsingEncoding(value.isString() ? value.string() : value.description());
}

// ---- the shared client and its properties -----------------------------------------

BCClient::BCClient() { account_ = storedAccount(); }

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
    if (!context_) context_ = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    return context_;
}

const core::Ref<RUDClient>& BCClient::client() {
    CORE_CHECK_THREAD(threadChecker_);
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
    for (const std::string& text : hosts) {
        if (auto url = core::URL::parse(text)) urls.push_back(*url);
    }
    return urls;
}

// ---- reads -----------------------------------------------------------------------------

void BCClient::process(const std::string& path, const std::optional<core::URL>& host, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    std::optional<core::URL> url = host ? core::URL::parse(path, *host) : std::nullopt;
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        // A host that the news data left empty is not a programming error:
        // the operation ends with an error instead.
        auto error = core::Error::make(BCClientErrorDomain, BCClientErrorMissingHost,
                                       core::Dictionary{{"NSLocalizedDescription", "Invalid instance hostname"}});
        core::DispatchQueue::main().async([completion = std::move(completion), error] {
            if (completion) completion(core::Value(), error);
        });
        return;
    }
    rememberHost(*host);
    client()->process(core::Value(urlRequestForURL(*url)),
                      [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                          if (completion) completion(result, std::move(error));
                      });
}

void BCClient::listInstance(Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    process("/actu/mobile/arbo/", hostURL(), std::move(completion));
}

void BCClient::listLatestArticlesFromHostname(const std::optional<core::URL>& host, const Options& options,
                                              Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    process("/actu/mobile/get_fil.json?" + queryString(options, true), host, std::move(completion));
}

void BCClient::listArticlesForThema(const core::Value& themaIdentifier, const std::optional<core::URL>& host,
                                    const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!emptyIdentifier(themaIdentifier), "Invalid thema identifier");
    std::optional<core::URL> resolvedHost = host;
    if (!resolvedHost) {
        CORE_LOG("Invalid thema (%@), it doesn't belong to any instance !", themaIdentifier);
        resolvedHost = hostURL();
    }
    if (themaIdentifier.isString() && themaIdentifier.string() == BCThemaMyThemaIdentifier) {
        CORE_LOG("Abnormal request to interrnal thema !!");
    }
    process("/actu/mobile/get_fil.json?id_thema=" + BCEscapedPathArgument(themaIdentifier) + "&" +
                queryString(options, true),
            resolvedHost, std::move(completion));
}

void BCClient::searchArticlesWithSearchPattern(const std::string& pattern, const std::optional<core::URL>& host,
                                               const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!pattern.empty(), "Invalid search pattern");
    process("/actu/mobile/search/?q=" + stringByAddingAllPercentEscapesUsingEncoding(pattern) + "&" +
                queryString(options, true),
            host, std::move(completion));
}

void BCClient::searchDossiersWithSearchPattern(const std::string& pattern, const std::optional<core::URL>& host,
                                               const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!pattern.empty(), "Invalid search pattern");
    process("/world/api/search_and_sort_by_interest.json/?search=" +
                stringByAddingAllPercentEscapesUsingEncoding(pattern) + "&" + queryString(options, false),
            host, std::move(completion));
}

void BCClient::listArticlesFromDossiers(const core::Array& dossierIdentifiers, const std::optional<core::URL>& host,
                                        const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!dossierIdentifiers.empty(), "Invalid list of dossier identifier");
    process("/actu/mobile/get_fil.json/argv/id_world_index/" + joinedIdentifiers(dossierIdentifiers) + "?" +
                queryString(options, true),
            host, std::move(completion));
}

void BCClient::listUnreadArticlesFromDossiers(const core::Array& dossierIdentifiers,
                                              const std::optional<core::URL>& host, const Options& options,
                                              Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!dossierIdentifiers.empty(), "Invalid list of dossier identifier");
    process("/actu/mobile/get_fil.json/argv/id_world_index/" + joinedIdentifiers(dossierIdentifiers) + "/unread/1/?" +
                queryString(options, false),
            host, [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                if (result.isArray() && !error) {
                    for (const core::Value& object : result.array()) {
                        if (auto article = object.objectAs<BCArticle>()) article->setRead(false);
                    }
                    if (auto user = BCUser::currentUser()) saveIgnoringFailure(user->managedObjectContext());
                }
                if (completion) completion(result, std::move(error));
            });
}

void BCClient::readArticle(const core::Value& articleIdentifier, const std::optional<core::URL>& host,
                           Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!articleIdentifier.isNilOrNull(), "Invalid article identifier");
    process("/actu/mobile/get_article/?id_article=" + BCEscapedPathArgument(articleIdentifier), host ? host : hostURL(),
            [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                auto objects = objectsOf(result);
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
                    saveIgnoringFailure(user->managedObjectContext());
                }
                if (completion) completion(result, std::move(error));
            });
}

void BCClient::listCommentsForArticle(const core::Value& articleIdentifier, const std::optional<core::URL>& host,
                                      const Options& options, Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!articleIdentifier.isNilOrNull(), "Invalid article identifier");
    auto self = std::static_pointer_cast<BCClient>(ref());
    process(
        "/diz/api/get?type=article&id_type=" + BCEscapedPathArgument(articleIdentifier) + "&" +
            queryString(options, true),
        host ? host : hostURL(),
        [self, articleIdentifier, completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
            if (result.isArray() && !error) {
                auto article = BCArticle::articleWithIdentifier(articleIdentifier, self->managedObjectContext());
                for (const core::Value& object : result.array()) {
                    if (auto comment = object.objectAs<store::ManagedObject>())
                        comment->setValueForKey(core::Value(article), "article");
                }
                if (article) saveIgnoringFailure(article->managedObjectContext());
            }
            if (completion) completion(result, std::move(error));
        });
}

void BCClient::currentSessionWithCompletion(Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    process("/sess", sharedClient()->hostURL(),
            [completion = std::move(completion)](const core::Value& result, core::ErrorPtr error) {
                auto objects = objectsOf(result);
                if (completion) completion(objects.empty() ? core::Value() : objects.back(), std::move(error));
            });
}

// ---- posts -------------------------------------------------------------------------------

void BCClient::fetchForm(const core::Ref<net::URLRequest>& request, bool secret, FetchCompletion completion) {
    CORE_CHECK_THREAD(mainThreadChecker());
    // The session cookie goes with every post and the login keeps the one it gets.
    request->setHTTPShouldHandleCookies(true);
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
    std::shared_ptr<BCSecretFormAuthorizer> authorizer;
    if (secret) {
        authorizer = std::make_shared<BCSecretFormAuthorizer>(request->url());
        fetcher->setAuthorizer(authorizer);
    }
    fetcher->beginFetch(
        [fetcher, authorizer, completion = std::move(completion)](core::Data body, core::ErrorPtr error) {
            if (authorizer && authorizer->wasRedirectedAway()) {
                completion({}, 0, BCSecretFormAuthorizer::insecureRedirectError());
                return;
            }
            completion(body, fetcher->statusCode(), std::move(error));
        });
}

void BCClient::post(const std::string& path, const std::optional<core::URL>& host, const Fields& fields, bool secret,
                    FetchCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    std::optional<core::URL> url = host ? core::URL::parse(path, *host) : std::nullopt;
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        auto error = core::Error::make(BCClientErrorDomain, BCClientErrorMissingHost,
                                       core::Dictionary{{"NSLocalizedDescription", "Invalid instance hostname"}});
        core::DispatchQueue::main().async([completion = std::move(completion), error] { completion({}, 0, error); });
        return;
    }
    rememberHost(*host);
    auto request = RUDMutablePOSTURLRequest::requestWithURL(*url);
    for (const auto& [name, value] : fields) request->setValueForHTTPFormField(value, name);
    fetchForm(request, secret, std::move(completion));
}

void BCClient::plainPost(const std::string& path, const std::optional<core::URL>& host, const Fields& fields,
                         std::function<void()> onSuccess, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    post(path, host, fields, false,
         [onSuccess = std::move(onSuccess), completion = std::move(completion)](const core::Data& body, long statusCode,
                                                                                core::ErrorPtr error) {
             bool success = !error && statusCode >= 200 && statusCode <= 299;
             if (success) {
                 // A 2xx answer can still carry the service's refusal in its
                 // status entries: that is a failure, and nothing is changed.
                 core::ErrorPtr parseError;
                 core::Value content = parseBody(body, &parseError);
                 if (parseError) {
                     success = false;
                     error = parseError;
                 } else if (content.isDictionary() && content["errno_tab"].isDictionary()) {
                     for (const auto& [name, entry] : content["errno_tab"].dictionary()) {
                         if (!entry.isDictionary() || !entry.dictionary().contains("errno")) continue;
                         auto status = statusOfEntry(entry);
                         if (!status) {
                             success = false;
                             error = missingStatusError(name.description());
                             break;
                         }
                         if (*status < 0) {
                             success = false;
                             error = serviceError(*status, entry);
                             break;
                         }
                     }
                 }
             } else if (!error) {
                 error = core::Error::make(net::HTTPFetcher::StatusDomain, statusCode);
             }
             if (success && onSuccess) onSuccess();
             if (completion) completion(success, success ? nullptr : error);
         });
}

void BCClient::setArticleAsRead(const core::Value& articleIdentifier, const std::optional<core::URL>& host,
                                PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!articleIdentifier.isNilOrNull(), "Invalid article identifier");
    if (!BCUser::currentUser()) {
        core::DispatchQueue::main().async([completion = std::move(completion)] {
            if (completion) completion(true, nullptr);
        });
        return;
    }
    plainPost(
        "/article/tam/mark_read/argv/", host ? host : hostURL(),
        {{"id_article", articleIdentifier.isString() ? articleIdentifier.string() : articleIdentifier.description()}},
        [self = std::static_pointer_cast<BCClient>(ref()), articleIdentifier] {
            if (auto article = BCArticle::articleWithIdentifier(articleIdentifier, self->managedObjectContext())) {
                article->setRead(true);
                saveIgnoringFailure(article->managedObjectContext());
            }
        },
        std::move(completion));
}

void BCClient::setDossierAsRead(const std::string& dossierIdentifier, const std::optional<core::URL>& host,
                                PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!dossierIdentifier.empty(), "Invalid dossier identifier");
    if (!BCUser::currentUser()) {
        core::DispatchQueue::main().async([completion = std::move(completion)] {
            if (completion) completion(true, nullptr);
        });
        return;
    }
    plainPost(
        "/dossier/tam/mark_read/argv/", host ? host : hostURL(), {{"id_world_index", dossierIdentifier}},
        [self = std::static_pointer_cast<BCClient>(ref()), dossierIdentifier] {
            if (auto dossier =
                    BCDossier::dossierWithIdentifier(core::Value(dossierIdentifier), self->managedObjectContext())) {
                dossier->setRead(true);
                saveIgnoringFailure(dossier->managedObjectContext());
            }
        },
        std::move(completion));
}

void BCClient::addDossier(const std::string& dossierIdentifier, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!dossierIdentifier.empty(), "Invalid dossier identifier");
    auto self = std::static_pointer_cast<BCClient>(ref());
    plainPost(
        "/like/api/add", hostURL(), {{"id_type", dossierIdentifier}, {"type", "world"}},
        [self, dossierIdentifier] {
            if (auto dossier =
                    BCDossier::dossierWithIdentifier(core::Value(dossierIdentifier), self->managedObjectContext())) {
                dossier->setValueForKey(core::Value(BCUser::currentUser()), "user");
                saveIgnoringFailure(dossier->managedObjectContext());
            }
        },
        std::move(completion));
}

void BCClient::removeDossier(const std::string& dossierIdentifier, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!dossierIdentifier.empty(), "Invalid dossier identifier");
    auto self = std::static_pointer_cast<BCClient>(ref());
    plainPost(
        "/like/api/delete", hostURL(), {{"id_type", dossierIdentifier}, {"type", "world"}},
        [self, dossierIdentifier] {
            if (auto dossier =
                    BCDossier::dossierWithIdentifier(core::Value(dossierIdentifier), self->managedObjectContext())) {
                dossier->setValueForKey(core::Value(), "user");
                saveIgnoringFailure(dossier->managedObjectContext());
            }
        },
        std::move(completion));
}

void BCClient::postComment(const std::string& comment, const core::Value& articleIdentifier,
                           const std::optional<core::URL>& host, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!articleIdentifier.isNilOrNull(), "Invalid article identifier");
    plainPost("/diz/api/post/", host,
              {{"id_type", articleIdentifier.isString() ? articleIdentifier.string() : articleIdentifier.description()},
               {"type", "article"},
               {"texte", comment}},
              nullptr, std::move(completion));
}

void BCClient::processBrivoPostResponse(const core::Data& body, long statusCode, const core::ErrorPtr& error,
                                        const std::string& requestCode, long requestErrorCode,
                                        const PostCompletion& completion) {
    auto finish = [&](bool success, core::ErrorPtr result) {
        if (completion) completion(success, std::move(result));
    };
    if (error || statusCode < 200 || statusCode > 299) {
        finish(false, error ? error : core::Error::make(net::HTTPFetcher::StatusDomain, statusCode));
        return;
    }
    core::ErrorPtr parseError;
    core::Value content = parseBody(body, &parseError);
    if (parseError) {
        finish(false, parseError);
        return;
    }
    const core::Value& tab = content.isDictionary() ? content["errno_tab"] : core::Value();
    // An answer without its own status entry says nothing about the
    // operation: it is not taken for a success.
    if (!tab.isDictionary() || !tab.dictionary().contains(requestCode)) {
        finish(false, missingStatusError(requestCode));
        return;
    }
    const core::Value& entry = tab[requestCode];
    auto status = statusOfEntry(entry);
    if (!status) {
        finish(false, missingStatusError(requestCode));
        return;
    }
    if (*status < 0) {
        finish(false, serviceError(requestErrorCode, entry));
        return;
    }
    finish(true, nullptr);
}

void BCClient::accountPost(const std::string& path, const Fields& fields, const std::string& requestCode,
                           long errorCode, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // The account posts carry the reader's secrets: they go only to the
    // configured base URL, over its scheme.
    post(path, hostURL(), fields, true,
         [requestCode, errorCode, completion = std::move(completion)](const core::Data& body, long statusCode,
                                                                      core::ErrorPtr error) {
             processBrivoPostResponse(body, statusCode, error, requestCode, errorCode, completion);
         });
}

void BCClient::checkLoginAvailable(const std::string& login, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!login.empty(), "Invalid login");
    accountPost("/inscription/fast/check_login", {{"login", login}}, "check_login", BCClientAPIErrorCheckLogin,
                std::move(completion));
}

void BCClient::updatePassword(const std::string& oldPassword, const std::string& newPassword,
                              PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!oldPassword.empty(), "Invalid oldPassword");
    CORE_ASSERT(!newPassword.empty(), "Invalid newPassword");
    accountPost("/profil/custom/update_password", {{"old_pass", oldPassword}, {"new_pass", newPassword}},
                "profil_password_update", BCClientAPIErrorUpdatePassword, std::move(completion));
}

void BCClient::createAccount(const core::Dictionary& fields, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    Fields form;
    for (const auto& [name, value] : fields)
        form.emplace_back(name.isString() ? name.string() : name.description(),
                          value.isString() ? value.string() : value.description());
    accountPost("/inscription/fast/add.json/", form, "inscription_post", BCClientAPIErrorCreateAccount,
                std::move(completion));
}

void BCClient::removeAccountCompletion(PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    accountPost("/profil/custom/delete_me", {{"confirm", "TRUE"}}, "profil_delete", BCClientAPIErrorRemoveAccount,
                std::move(completion));
}

void BCClient::resetPassword(const std::string& login, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!login.empty(), "Invalid login");
    accountPost("/login/api/password_lost.json/", {{"login", login}}, "password_lost", BCClientAPIErrorResetPassword,
                std::move(completion));
}

// ---- session -------------------------------------------------------------------------------

core::Ref<HSAccount> BCClient::storedAccount() {
    CORE_CHECK_THREAD(mainThreadChecker());
    auto store = HSAccountStore::defaultStore();
    auto accounts =
        store->accountsWithAccountType(store->accountTypeWithAccountTypeIdentifier(BCServiceAccountTypeIdentifier));
    return accounts.empty() ? nullptr : accounts.back();
}

namespace {

// Removes the accounts one after the other, then calls `then`.
void removeAccounts(std::vector<core::Ref<HSAccount>> accounts, std::function<void()> then) {
    if (accounts.empty()) {
        then();
        return;
    }
    auto account = accounts.back();
    accounts.pop_back();
    HSAccountStore::defaultStore()->removeAccount(
        account, [accounts = std::move(accounts), then = std::move(then)](bool success, core::ErrorPtr error) mutable {
            if (!success) CORE_LOG("cannot remove a news account: %@", error);
            removeAccounts(std::move(accounts), std::move(then));
        });
}

std::vector<core::Ref<HSAccount>> storedNewsAccounts() {
    auto store = HSAccountStore::defaultStore();
    return store->accountsWithAccountType(store->accountTypeWithAccountTypeIdentifier(BCServiceAccountTypeIdentifier));
}

}  // namespace

void BCClient::loginWithOptions(const core::Dictionary& options, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto store = HSAccountStore::defaultStore();
    auto type = store->accountTypeWithAccountTypeIdentifier(BCServiceAccountTypeIdentifier);
    auto self = std::static_pointer_cast<BCClient>(ref());
    BCAccountType::setLastGrantedAccountIdentifier({});
    store->requestAccessToAccountsWithType(
        type, core::Value(options), [self, completion = std::move(completion)](bool granted, core::ErrorPtr error) {
            // Exactly one news account stays stored: the one this login
            // built. A failed login leaves none, so that the reader signed in
            // before is never signed back in in place of the one who tried.
            std::vector<core::Ref<HSAccount>> obsolete;
            for (const auto& account : storedNewsAccounts()) {
                if (!granted || account->identifier() != BCAccountType::lastGrantedAccountIdentifier())
                    obsolete.push_back(account);
            }
            removeAccounts(std::move(obsolete), [self, granted, error, completion] {
                if (granted) {
                    self->account_ = storedAccount();
                    self->didLogin();
                } else {
                    self->account_ = nullptr;
                    self->didFailToLoginWithError(error);
                }
                if (completion) completion(granted, error);
            });
        });
}

void BCClient::didLogin() {
    CORE_CHECK_THREAD(threadChecker_);
    if (BCUser::currentUser()) {
        core::NotificationCenter::defaultCenter().post(BCClientDidLoginNotification, this);
    } else {
        logoutCompletion(nullptr);
    }
}

void BCClient::didFailToLoginWithError(const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(threadChecker_);
    if (error) {
        CORE_LOG("A login error occured : %@", error);
        core::NotificationCenter::defaultCenter().post(
            BCClientDidFailToLoginNotification, this,
            core::Dictionary{
                {"error", core::Dictionary{
                              {"domain", error->domain()}, {"code", error->code()}, {"userInfo", error->userInfo()}}}});
    } else {
        CORE_LOG("An obscure login error occured : there is no error description !");
        core::NotificationCenter::defaultCenter().post(BCClientDidFailToLoginNotification, this);
    }
}

void BCClient::logoutCompletion(PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto self = std::static_pointer_cast<BCClient>(ref());
    if (account_) {
        HSAccountStore::defaultStore()->removeAccount(
            account_, [self, completion = std::move(completion)](bool success, core::ErrorPtr error) {
                if (success) {
                    self->didLogout();
                } else {
                    self->didFailToLogoutWithError(error);
                }
                if (completion) completion(success, error);
            });
        return;
    }
    core::DispatchQueue::main().async([self, completion = std::move(completion)] {
        if (completion) completion(true, nullptr);
        self->didLogout();
    });
}

void BCClient::didLogout() {
    CORE_CHECK_THREAD(threadChecker_);
    account_ = nullptr;
    auto& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    // Every cookie of the news hosts, whatever its path.
    for (const core::URL& host : newsHosts()) cookies.deleteCookiesForHost(host.host());
    core::NotificationCenter::defaultCenter().post(BCClientDidLogoutNotification, this);
}

void BCClient::didFailToLogoutWithError(const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(threadChecker_);
    // The keychain refused to delete the account's item: the reader stays
    // signed in, and the caller gets the error.
    CORE_LOG("cannot log out: %@", error);
}

void BCClient::checkAccountCompletion(PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto self = std::static_pointer_cast<BCClient>(ref());
    if (!account_) {
        core::DispatchQueue::main().async([completion = std::move(completion)] {
            if (completion) completion(false, nullptr);
        });
        return;
    }
    HSAccountStore::defaultStore()->saveAccount(
        account_, [self, completion = std::move(completion)](bool success, core::ErrorPtr error) {
            if (success) {
                self->didCheckAccount();
            } else {
                self->didFailToCheckAccountWithError(error);
            }
            if (completion) completion(success, error);
        });
}

void BCClient::didFailToCheckAccountWithError(const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(threadChecker_);
    if (error && error->domain() == HSAccountTypeAccountCheckErrorDomain) logoutCompletion(nullptr);
}
