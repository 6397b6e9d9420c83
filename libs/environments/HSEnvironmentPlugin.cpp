#include "libs/environments/HSEnvironmentPlugin.h"

#include "platform/core/objects/Class.h"

namespace {

// The protocol incorporates the entry point, so a class that declares only
// this protocol is still a plug-in the loader can name.
[[maybe_unused]] const bool kProtocolDeclared = [] {
    core::Protocol::declare(HSEnvironmentPlugin::ProtocolName, {HSPluginEntryPoint::ProtocolName});
    return true;
}();

}  // namespace
