/*
 * Implements the fetcher authorizer hooks for a password form. The asynchronous hook grants at
 * once. The per-request hook passes a request only while nothing has left the origin; otherwise it
 * strips the request to a bodiless GET and latches redirectedAway_. Origins compare by scheme,
 * case-insensitive host and effective port.
 */
#include "news/services/service/BCSecretFormAuthorizer.h"

#include "news/services/service/BCClient.h"
#include "platform/net/URLRequest.h"

namespace {

int effectivePort(const core::URL& url) {
    if (auto port = url.port()) return *port;
    return url.scheme() == "https" ? 443 : 80;
}

std::string lowered(std::string text) {
    // Casts to unsigned char first, since std::tolower on a negative char value is undefined.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

}  // namespace

BCSecretFormAuthorizer::BCSecretFormAuthorizer(core::URL origin) : origin_(std::move(origin)) {}

core::ErrorPtr BCSecretFormAuthorizer::insecureRedirectError() {
    return core::Error::make(BCClientErrorDomain, BCClientErrorInsecureRedirect,
                             "Le service a renvoyé le formulaire vers une autre adresse ; il n'y a pas été envoyé.");
}

bool BCSecretFormAuthorizer::sameOrigin(const core::URL& a, const core::URL& b) {
    return a.scheme() == b.scheme() && lowered(a.host()) == lowered(b.host()) && effectivePort(a) == effectivePort(b);
}

void BCSecretFormAuthorizer::authorizeRequest(const core::Ref<net::URLRequest>&, Finished finished) {
    CORE_CHECK_THREAD(threadChecker_);
    // There is nothing to add asynchronously, so finished is called at once with no error.
    finished(nullptr);
}

bool BCSecretFormAuthorizer::isAuthorizedRequest(const net::URLRequest& request) const {
    CORE_CHECK_THREAD(threadChecker_);
    return sameOrigin(request.url(), origin_);
}

bool BCSecretFormAuthorizer::authorizeRequest(net::URLRequest& request) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!redirectedAway_ && sameOrigin(request.url(), origin_)) return true;
    // The secret never leaves for another origin: what goes there is a bare
    // GET, whose answer the caller drops. Once away, every later hop is
    // stripped as well.
    redirectedAway_ = true;
    request.setHTTPMethod("GET");
    request.setHTTPBody(std::nullopt);
    // Content-Type and Content-Length are removed along with the body, so the GET does not
    // describe a body it lacks.
    request.setValueForHTTPHeaderField(std::nullopt, "Content-Type");
    request.setValueForHTTPHeaderField(std::nullopt, "Content-Length");
    return false;
}
