#pragma once
// RUDFetcherRegistry: which fetcher worker class serves a URL, by scheme and
// path. Filled once, at first use, from the classes that declare
// "RUDFetcherWorkerRegistration" themselves.

#include <string>
#include <string_view>
#include <vector>

#include "libs/pipeline/registry/RUDRegistrationInfo.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"

inline constexpr const char* RUDFetcherWorkerRegistrationProtocol = "RUDFetcherWorkerRegistration";

class RUDFetcherRegistry : public core::Object, public core::Singleton<RUDFetcherRegistry> {
    CORE_OBJECT(RUDFetcherRegistry)
public:
    static const core::Ref<RUDFetcherRegistry>& sharedRegistry() { return sharedInstance(); }

    void registerScheme(RUDFetcherWorkerSchemeRegistrationInfo info);
    void registerUrlPath(RUDFetcherWorkerURLPathRegistrationInfo info);

    // The highest-priority class whose path expression, among those of
    // exactly this scheme, matches the path; null when none.
    const core::Class* workerClassForURLScheme(std::string_view scheme, std::string_view path) const;
    const core::Class* workerClassForURLScheme(std::string_view scheme) const;

private:
    friend class core::Singleton<RUDFetcherRegistry>;
    RUDFetcherRegistry();
    void introspectRuntimeClasses();

    std::vector<RUDFetcherWorkerSchemeRegistrationInfo> schemeMapping_;
    std::vector<RUDFetcherWorkerURLPathRegistrationInfo> urlPathMapping_;
};
