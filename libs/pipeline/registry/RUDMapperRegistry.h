#pragma once
// RUDMapperRegistry: which mapper worker class serves a model name. Filled
// once, at first use, from the classes that declare "RUDMapperRegistration"
// themselves.

#include <string>
#include <string_view>
#include <vector>

#include "libs/pipeline/registry/RUDRegistrationInfo.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"

inline constexpr const char* RUDMapperRegistrationProtocol = "RUDMapperRegistration";

class RUDMapperRegistry : public core::Object, public core::Singleton<RUDMapperRegistry> {
    CORE_OBJECT(RUDMapperRegistry)
public:
    static const core::Ref<RUDMapperRegistry>& sharedRegistry() { return sharedInstance(); }

    void registerMapperWorker(RUDMapperRegistrationInfo info);
    // The class registered for exactly this model name; null when none.
    const core::Class* workerClassForModelName(std::string_view modelName) const;

private:
    friend class core::Singleton<RUDMapperRegistry>;
    RUDMapperRegistry();
    void registerWorkers();

    std::vector<RUDMapperRegistrationInfo> modelNameMapping_;
};
