#pragma once
// BCSecretFormAuthorizer: keeps a form that carries the reader's password on
// the origin (scheme, host and port) it was posted to. The fetcher follows
// redirects itself and would post the body again to wherever a 307 or 308
// points; on a redirect to another origin this authorizer turns the request
// into a bare GET (no body, no form type; the fetcher drops the cookies
// itself) and notes it, and the caller reports BCClientErrorInsecureRedirect
// in place of whatever that request answers.
//
//   auto authorizer = std::make_shared<BCSecretFormAuthorizer>(url);
//   fetcher->setAuthorizer(authorizer);
//   ... if (authorizer->wasRedirectedAway()) error = BCSecretFormAuthorizer::insecureRedirectError();
//
// Main thread only (checked).

#include "platform/core/objects/Error.h"
#include "platform/core/formats/URL.h"
#include "platform/net/FetcherAuthorizer.h"
#include "platform/core/threads/ThreadChecker.h"

class BCSecretFormAuthorizer : public net::FetcherAuthorizer {
public:
    explicit BCSecretFormAuthorizer(core::URL origin);

    bool wasRedirectedAway() const {
        CORE_CHECK_THREAD(threadChecker_);
        return redirectedAway_;
    }
    static core::ErrorPtr insecureRedirectError();

    void authorizeRequest(const core::Ref<net::URLRequest>& request, Finished finished) override;
    bool authorizeRequest(net::URLRequest& request) override;
    bool isAuthorizedRequest(const net::URLRequest& request) const override;

    static bool sameOrigin(const core::URL& a, const core::URL& b);

private:
    core::URL origin_;
    bool redirectedAway_ = false;
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
