#pragma once
// CDWRESTMapperRegistry: the URL path template and the form value transformer
// of each entity and REST operation. Filled once, at first use, from the
// classes that declare "CDWRESTMapperRegistration" themselves; each answers
// the class function "entityName" and any of "urlPathForRESTReadOperation",
// "urlPathForRESTUpdateOperation", "urlPathForRESTCreateOperation",
// "urlPathForRESTDeleteOperation", "urlPathForRESTListOperation" (path
// templates) and "valueTransformerClassForRESTUpdateOperation",
// "valueTransformerClassForRESTCreateOperation" (names of core::ValueTransformer
// classes that turn an object into a dictionary of form fields). A later class
// with the same entity replaces the earlier one's registrations.
//
//   CORE_DEFINE_CLASS(KRStation, CDWUUIDManagedObject, [](core::ClassBuilder<KRStation>& c) {
//       c.protocols({"CDWRESTMapperRegistration"});
//       c.classFunction("entityName", [](const core::Value&) { return core::Value("Station"); });
//       c.classFunction("urlPathForRESTReadOperation",
//                       [](const core::Value&) { return core::Value("/stations/${uuid}/"); });
//   })

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "libs/pipeline/rest/CDWRESTRequest.h"
#include "platform/core/objects/Singleton.h"

inline constexpr const char* CDWRESTMapperRegistrationProtocol = "CDWRESTMapperRegistration";

class CDWRESTMapperRegistry : public core::Object, public core::Singleton<CDWRESTMapperRegistry> {
    CORE_OBJECT(CDWRESTMapperRegistry)
public:
    static const core::Ref<CDWRESTMapperRegistry>& sharedRegistry() { return sharedInstance(); }

    // The path template of the entity and operation, or nullopt.
    std::optional<std::string> urlPathForEntityNamed(std::string_view entityName, CDWRESTOperation operation) const;
    // Stores a template, replacing any earlier one.
    void registerURLPath(std::string path, std::string entityName, CDWRESTOperation operation);

    // The transformer class registered for the entity and operation (looked up by its name), or null.
    const core::Class* valueTransformClassForEntityNamed(std::string_view entityName, CDWRESTOperation operation) const;
    // Stores the class's name, replacing any earlier one.
    void registerValueTransformerClass(const core::Class& cls, std::string entityName, CDWRESTOperation operation);

    // Reads the registrations of every class that declares the protocol.
    void registerAllURLs();

private:
    friend class core::Singleton<CDWRESTMapperRegistry>;
    CDWRESTMapperRegistry();

    using Table = std::map<std::string, std::map<CDWRESTOperation, std::string>, std::less<>>;
    mutable std::mutex mutex_;
    Table registeredURLs_;
    Table registeredValueTransformers_;
};
