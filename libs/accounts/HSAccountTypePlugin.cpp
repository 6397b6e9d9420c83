#include "libs/accounts/HSAccountTypePlugin.h"

#include "platform/core/objects/Class.h"

namespace {

// The protocol incorporates the entry point, so a class that declares only
// this protocol is still a plug-in the loader can name.
[[maybe_unused]] const bool kProtocolDeclared = [] {
    core::Protocol::declare(HSAccountTypePlugin::ProtocolName, {HSPluginEntryPoint::ProtocolName});
    return true;
}();

}  // namespace
