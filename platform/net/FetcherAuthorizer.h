#pragma once
// net::FetcherAuthorizer: the hook through which an HTTP fetch lets someone
// else sign or rewrite its request. The fetcher asks it before it sends the
// first request and again, synchronously, for the request of each redirect,
// so that a request that moves to another place is authorized there too.
//
// Before the first send: when isAuthorizedRequest() answers false, the fetch
// calls the asynchronous authorizeRequest() and waits for `finished`. An
// error there ends the fetch with that error; otherwise the (possibly
// rewritten) request is sent as it then stands.

#include <functional>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"

namespace net {

class URLRequest;

class FetcherAuthorizer {
public:
    using Finished = std::function<void(core::ErrorPtr error)>;

    virtual ~FetcherAuthorizer() = default;

    // Authorizes `request` in place and then calls `finished` exactly once,
    // on the main thread (it may call it at once).
    virtual void authorizeRequest(const core::Ref<URLRequest>& request, Finished finished) = 0;
    // Authorizes `request` in place at once; used on each redirect. Answers
    // whether it could.
    virtual bool authorizeRequest(URLRequest& request) = 0;
    // The fetch was stopped while an authorization was under way.
    virtual void stopAuthorization() {}
    // Whether `request` needs no further authorization.
    virtual bool isAuthorizedRequest(const URLRequest& request) const = 0;
};

}  // namespace net
