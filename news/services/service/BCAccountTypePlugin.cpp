/*
 * Registers the plugin class under the account-type plugin and entry-point protocols, then gives
 * the account store the news type identifier and a newly made account type per call.
 */
#include "news/services/service/BCAccountTypePlugin.h"

#include "news/services/service/BCAccountType.h"
#include "news/services/model/BCUser.h"

CORE_DEFINE_CLASS(BCAccountTypePlugin, core::Object, [](core::ClassBuilder<BCAccountTypePlugin>& c) {
    c.protocols({HSAccountTypePlugin::ProtocolName, HSPluginEntryPoint::ProtocolName});
})

std::string BCAccountTypePlugin::accountTypeIdentifier() { return BCServiceAccountTypeIdentifier; }

core::Ref<HSAccountType> BCAccountTypePlugin::accountType() { return std::make_shared<BCAccountType>(); }
