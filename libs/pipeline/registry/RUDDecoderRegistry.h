#pragma once
// RUDDecoderRegistry: which decoder worker class serves a content type or a
// URL path. Filled once, at first use, from the classes that declare
// "RUDDecoderRegistration" themselves.

#include <string>
#include <string_view>
#include <vector>

#include "libs/pipeline/registry/RUDRegistrationInfo.h"
#include "libs/pipeline/registry/RUDRegistrationScan.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/formats/URL.h"

inline constexpr const char* RUDDecoderRegistrationProtocol = "RUDDecoderRegistration";

class RUDDecoderRegistry : public core::Object, public core::Singleton<RUDDecoderRegistry> {
    CORE_OBJECT(RUDDecoderRegistry)
public:
    static const core::Ref<RUDDecoderRegistry>& sharedRegistry() { return sharedInstance(); }

    // Stores the record under its content type and under its path expression, when it has them.
    void registerDecoder(RUDDecoderRegistrationInfo info);

    // The class registered for exactly this content type; null when none.
    const core::Class* workerClassForContentType(std::string_view contentType) const;
    // The highest-priority class whose path expression matches the URL's path; null when none.
    const core::Class* workerClassForURL(const core::URL& url) const;

private:
    friend class core::Singleton<RUDDecoderRegistry>;
    RUDDecoderRegistry();
    void introspectRuntime();

    rud::ContentRegistryTable table_;
};
