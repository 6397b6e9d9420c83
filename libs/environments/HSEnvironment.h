#pragma once
// HSEnvironment: the settings of the environment the program runs in. The
// settings of every named environment ("Production", "Integration",
// "Development") are gathered once, when the singleton is first made: from
// the environment plug-ins in the loader's order (a later plug-in's keys
// win), then from the optional "Environments" bundle of the main bundle,
// whose Info key "Environment" names the current environment and whose JSON
// files ("Production.json", ...) override single settings of the
// environment they are named after.
//
//   core::Value host = HSEnvironment::sharedEnvironment()->settings()["kestrelradio.hostname"];
//
// After loading, the tables are only read, from any thread.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/objects/Value.h"

namespace core {
class Bundle;
}
class HSEnvironmentPlugin;

class HSEnvironment : public core::Object, public core::Singleton<HSEnvironment> {
    CORE_OBJECT(HSEnvironment)

public:
    static constexpr const char* ProductionEnvironment = "Production";
    static constexpr const char* IntegrationEnvironment = "Integration";
    static constexpr const char* DevelopmentEnvironment = "Development";
    // The name of the optional bundle and of its Info key.
    static constexpr const char* EnvironmentsBundleName = "Environments";
    static constexpr const char* EnvironmentInfoKey = "Environment";

    // What loading gathers: the settings dictionary of each environment by
    // name, and the name of the current environment.
    struct Data {
        core::Dictionary environments;
        std::string currentEnvironment = ProductionEnvironment;
    };

    // The one environment of the process; made (and loaded) by the first call.
    static std::shared_ptr<HSEnvironment> sharedEnvironment();

    // Loads from the plug-ins that the loader finds and from the main bundle.
    // Only sharedEnvironment() makes one: a second instance, or a copy
    // (copy()), is a programming error.
    HSEnvironment();

    // The settings dictionary of the current environment; nil when no
    // environment of that name exists.
    core::Value settings() const;
    std::string currentEnvironment() const;
    // Only changes which dictionary settings() answers.
    void setCurrentEnvironment(std::string name);
    // Every environment's settings, by name.
    const core::Dictionary& environments() const { return data_.environments; }

    // The loading on its own: asks each plug-in for its environments, then
    // applies the "Environments" bundle found in `mainBundle` (if any).
    static Data loadEnvironmentData(const std::vector<std::shared_ptr<HSEnvironmentPlugin>>& plugins,
                                    const core::Bundle* mainBundle);

private:
    static void applyEnvironmentsBundle(const core::Bundle* mainBundle,
                                        std::vector<std::pair<std::string, core::Dictionary>>& environments,
                                        std::string& currentEnvironment);

    Data data_;
    mutable std::mutex currentMutex_;
};
