// BCClient's posts: forms to the news service (read marks, follows,
// comments) and the account operations, with the answer rules of both.
#include <cstdlib>

#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "news/services/service/BCClientSupport.h"
#include "news/services/service/BCSecretFormAuthorizer.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/net/HTTPFetcher.h"

namespace {

// The "errno" of a status entry: a number, or a text that is exactly an
// integer; none for anything else.
std::optional<long> statusOfEntry(const core::Value& entry) {
    // Only a dictionary entry can hold a status; an "errno" of 0 or -2 is used as is, and a text
    // counts only if strtol consumes all of it: "12" gives 12, "-3" gives -3, while "12a" and ""
    // give none, which the callers turn into BCClientErrorMissingStatus.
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

// The entry's "msg" becomes the error's description only when it is a text; otherwise the error
// carries just the domain and the code.
core::ErrorPtr serviceError(long code, const core::Value& entry) {
    const core::Value& message = entry.isDictionary() ? entry["msg"] : core::Value();
    if (message.isString()) return core::Error::make(BCClientAPIErrorDomain, code, message.string());
    return core::Error::make(BCClientAPIErrorDomain, code);
}

// The request code goes into the user info, so a caller can tell which operation's status was
// missing or unreadable.
core::ErrorPtr missingStatusError(const std::string& requestCode) {
    return core::Error::make(BCClientErrorDomain, BCClientErrorMissingStatus,
                             core::Dictionary{{"NSLocalizedDescription", "La réponse du service est incomplète."},
                                              {"requestCode", requestCode}});
}

// The body's bytes are viewed in place as text and handed to the JSON parser, which reports a
// malformed body through `error`.
core::Value parseBody(const core::Data& body, core::ErrorPtr* error) {
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    return core::JSON::parse(text, error);
}

}  // namespace

// ---- posts -------------------------------------------------------------------------------

void BCClient::fetchForm(const core::Ref<net::URLRequest>& request, bool secret, FetchCompletion completion) {
    // fetchForm is static and has no client of its own, so it checks the main thread through the
    // module's shared checker instead of threadChecker_.
    CORE_CHECK_THREAD(bcclient::mainThreadChecker());
    // The session cookie goes with every post and the login keeps the one it gets.
    request->setHTTPShouldHandleCookies(true);
    auto fetcher = net::HTTPFetcher::fetcherWithRequest(*request);
    // The authorizer is shared with the completion below, so it outlives the fetch and can still
    // be asked, when the answer comes, whether a redirect was refused.
    std::shared_ptr<BCSecretFormAuthorizer> authorizer;
    if (secret) {
        authorizer = std::make_shared<BCSecretFormAuthorizer>(request->url());
        fetcher->setAuthorizer(authorizer);
    }
    fetcher->beginFetch(
        [fetcher, authorizer, completion = std::move(completion)](core::Data body, core::ErrorPtr error) {
            // A refused redirect takes precedence over whatever the fetch returned: the body and
            // status are dropped and the caller sees only BCClientErrorInsecureRedirect with
            // status 0.
            if (authorizer && authorizer->wasRedirectedAway()) {
                completion({}, 0, BCSecretFormAuthorizer::insecureRedirectError());
                return;
            }
            // Capturing `fetcher` keeps it alive until here and supplies the status; it is 0 when
            // no HTTP answer arrived.
            completion(body, fetcher->statusCode(), std::move(error));
        });
}

void BCClient::post(const std::string& path, const std::optional<core::URL>& host, const Fields& fields, bool secret,
                    FetchCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // A null host, a path that does not resolve against it, or a resolved URL whose scheme is
    // neither http nor https all end in the same BCClientErrorMissingHost.
    std::optional<core::URL> url = host ? core::URL::parse(path, *host) : std::nullopt;
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        auto error = core::Error::make(BCClientErrorDomain, BCClientErrorMissingHost,
                                       core::Dictionary{{"NSLocalizedDescription", "Invalid instance hostname"}});
        // The error is delivered on a later turn of the main loop, so the completion never runs
        // before post returns, the same as for a real fetch.
        core::DispatchQueue::main().async([completion = std::move(completion), error] { completion({}, 0, error); });
        return;
    }
    // The host is remembered only once it yields a usable URL, so newsHosts, and the cookie
    // cleanup of a logout, cover it.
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
             // The HTTP layer is checked first: for example, a 404 with no transport error fails
             // below with the code 404 in net::HTTPFetcher::StatusDomain, and the body is never
             // parsed.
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
                             // For plain posts the name of the entry stands in for the request
                             // code in the error.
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
             // The stored object is changed before the completion runs, so the completion already
             // sees the new state; on failure nothing is changed.
             if (success && onSuccess) onSuccess();
             if (completion) completion(success, success ? nullptr : error);
         });
}

void BCClient::setArticleAsRead(const core::Value& articleIdentifier, const std::optional<core::URL>& host,
                                PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!articleIdentifier.isNilOrNull(), "Invalid article identifier");
    // Without a current user no request is sent and nothing is stored, yet the caller is told of
    // success on the next turn of the main loop.
    if (!BCUser::currentUser()) {
        core::DispatchQueue::main().async([completion = std::move(completion)] {
            if (completion) completion(true, nullptr);
        });
        return;
    }
    // Without a host the client's own host is used; a numeric identifier is sent as its text.
    plainPost(
        "/article/tam/mark_read/argv/", host ? host : hostURL(),
        {{"id_article", articleIdentifier.isString() ? articleIdentifier.string() : articleIdentifier.description()}},
        [self = std::static_pointer_cast<BCClient>(ref()), articleIdentifier] {
            if (auto article = BCArticle::articleWithIdentifier(articleIdentifier, self->managedObjectContext())) {
                article->setRead(true);
                // A failed save does not change the outcome: the completion still reports the
                // post's success.
                bcclient::saveIgnoringFailure(article->managedObjectContext());
            }
        },
        std::move(completion));
}

void BCClient::setDossierAsRead(const std::string& dossierIdentifier, const std::optional<core::URL>& host,
                                PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!dossierIdentifier.empty(), "Invalid dossier identifier");
    // As for articles, a reader who is not signed in gets an immediate success, and no read mark
    // is kept.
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
                bcclient::saveIgnoringFailure(dossier->managedObjectContext());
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
                // The dossier is linked to whichever user is current when the answer arrives, not
                // when the post was sent.
                dossier->setValueForKey(core::Value(BCUser::currentUser()), "user");
                bcclient::saveIgnoringFailure(dossier->managedObjectContext());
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
                // Setting the "user" relation to an empty value unlinks the dossier from any user.
                dossier->setValueForKey(core::Value(), "user");
                bcclient::saveIgnoringFailure(dossier->managedObjectContext());
            }
        },
        std::move(completion));
}

void BCClient::postComment(const std::string& comment, const core::Value& articleIdentifier,
                           const std::optional<core::URL>& host, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!articleIdentifier.isNilOrNull(), "Invalid article identifier");
    // Unlike the read marks, the comment does not fall back to the client's host: a missing host
    // ends in BCClientErrorMissingHost, and no stored object changes on success.
    plainPost("/diz/api/post/", host,
              {{"id_type", articleIdentifier.isString() ? articleIdentifier.string() : articleIdentifier.description()},
               {"type", "article"},
               {"texte", comment}},
              nullptr, std::move(completion));
}

// The checks run in this order: transport or non-2xx status, then JSON, then the operation's own
// entry under "errno_tab", then its "errno".
void BCClient::processBrivoPostResponse(const core::Data& body, long statusCode, const core::ErrorPtr& error,
                                        const std::string& requestCode, long requestErrorCode,
                                        const PostCompletion& completion) {
    // `finish` captures by reference, which holds only because every path calls it before this
    // function returns; the completion runs synchronously here.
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
    // A body that is not a dictionary, or that has no "errno_tab" dictionary, fails the next
    // check.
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
    // The error code is the operation's code, not the answer's errno:
    // {"check_login":{"errno":-1,"msg":"taken"}} gives code 1 (BCClientAPIErrorCheckLogin) with
    // description "taken".
    if (*status < 0) {
        finish(false, serviceError(requestErrorCode, entry));
        return;
    }
    finish(true, nullptr);
}

void BCClient::accountPost(const std::string& path, const Fields& fields, const std::string& requestCode,
                           long errorCode, PostCompletion completion) {
    // Each account operation goes through here with `secret` set, so a redirect to another origin
    // is never followed with the form.
    CORE_CHECK_THREAD(threadChecker_);
    // The account posts carry the reader's secrets: they go only to the
    // configured base URL, over its scheme.
    post(path, hostURL(), fields, true,
         [requestCode, errorCode, completion = std::move(completion)](const core::Data& body, long statusCode,
                                                                      core::ErrorPtr error) {
             // The request code and error code are copied into the closure because the answer
             // arrives after accountPost has returned.
             processBrivoPostResponse(body, statusCode, error, requestCode, errorCode, completion);
         });
}

void BCClient::checkLoginAvailable(const std::string& login, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!login.empty(), "Invalid login");
    // "check_login" must match the key the service uses in "errno_tab"; a different key would make
    // every answer fail with BCClientErrorMissingStatus.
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
    // Keys and values that are not texts are sent as their descriptions; the fields go out in the
    // dictionary's iteration order.
    Fields form;
    for (const auto& [name, value] : fields)
        form.emplace_back(name.isString() ? name.string() : name.description(),
                          value.isString() ? value.string() : value.description());
    accountPost("/inscription/fast/add.json/", form, "inscription_post", BCClientAPIErrorCreateAccount,
                std::move(completion));
}

void BCClient::removeAccountCompletion(PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // Only the post is made here; the signed-in account and the session cookie are left as they
    // are whatever the answer.
    accountPost("/profil/custom/delete_me", {{"confirm", "TRUE"}}, "profil_delete", BCClientAPIErrorRemoveAccount,
                std::move(completion));
}

void BCClient::resetPassword(const std::string& login, PostCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(!login.empty(), "Invalid login");
    // The login is sent only to the configured base URL, and success means only that the service
    // accepted the request.
    accountPost("/login/api/password_lost.json/", {{"login", login}}, "password_lost", BCClientAPIErrorResetPassword,
                std::move(completion));
}
