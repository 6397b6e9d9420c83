#pragma once
// RUDParserRegistry: which parser worker class serves a content type or a
// URL path. Filled once, at first use, from the classes that declare
// "RUDParserWorkerRegistration" themselves.

#include <string>
#include <string_view>
#include <vector>

#include "libs/pipeline/registry/RUDRegistrationInfo.h"
#include "libs/pipeline/registry/RUDRegistrationScan.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/formats/URL.h"

inline constexpr const char* RUDParserRegistrationProtocol = "RUDParserWorkerRegistration";

class RUDParserRegistry : public core::Object, public core::Singleton<RUDParserRegistry> {
    CORE_OBJECT(RUDParserRegistry)
public:
    static const core::Ref<RUDParserRegistry>& sharedRegistry() { return sharedInstance(); }

    // Stores the record under its content type and under its path expression, when it has them.
    void registerParser(RUDParserRegistrationInfo info);

    // The class registered for exactly this content type; null when none.
    const core::Class* workerClassForContentType(std::string_view contentType) const;
    // The highest-priority class whose path expression matches the URL's path; null when none.
    const core::Class* workerClassForURL(const core::URL& url) const;

private:
    friend class core::Singleton<RUDParserRegistry>;
    RUDParserRegistry();
    void introspectRuntime();

    rud::ContentRegistryTable table_;
};
