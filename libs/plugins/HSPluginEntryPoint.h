#pragma once
// HSPluginEntryPoint: the protocol every plug-in protocol incorporates. A
// plug-in class derives from core::Object and from its plug-in protocols,
// and declares them in its class registration, which is all it takes for
// the loader to find it:
//
//   class KREnvironmentPlugin : public core::Object, public HSEnvironmentPlugin { ... };
//   CORE_DEFINE_CLASS(KREnvironmentPlugin, core::Object, [](core::ClassBuilder<KREnvironmentPlugin>& c) {
//       c.protocols({HSEnvironmentPlugin::ProtocolName, HSPluginEntryPoint::ProtocolName});
//   });
//
// Plug-in protocols derive from this class virtually, so that a class that
// is a plug-in of two protocols still has one name.

#include <string>

class HSPluginEntryPoint {
public:
    static constexpr const char* ProtocolName = "HSPluginEntryPoint";

    virtual ~HSPluginEntryPoint() = default;
    // The plug-in's name; the loader also indexes its plug-ins by it.
    virtual std::string name() const = 0;
};
