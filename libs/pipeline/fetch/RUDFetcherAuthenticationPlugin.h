#pragma once
// RUDFetcherAuthenticationPlugin: a plug-in that may rewrite each request the
// pipeline's HTTP fetcher worker sends (to sign it, for example). Plug-ins
// are asked in the loader's order, each given the previous one's answer.

#include "libs/plugins/HSPluginEntryPoint.h"
#include "platform/core/objects/Object.h"
#include "platform/net/URLRequest.h"

class RUDFetcherAuthenticationPlugin : public virtual HSPluginEntryPoint {
public:
    static constexpr const char* ProtocolName = "RUDFetcherAuthenticationPlugin";
    // The request to send instead (possibly the same one); null stops the chain.
    virtual core::Ref<net::URLRequest> authorizedRequestWithRequest(const core::Ref<net::URLRequest>& request) = 0;
};
