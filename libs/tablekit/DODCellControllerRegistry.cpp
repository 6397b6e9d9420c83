/*
 * Maps object class names to cell controller classes, and on each lookup lets plug-in scores
 * compete with that map. The constructor asks each subclass of DODCellController for its
 * registrations once and keeps one winner per object class. cellControllerClassForObject then
 * reads that map along with the plug-ins conforming to DODCellControllerPlugin.
 */
#include "libs/tablekit/DODCellControllerRegistry.h"

#include "libs/plugins/HSPluginLoader.h"
#include "libs/tablekit/DODCellController.h"
#include "libs/tablekit/DODCellControllerPlugin.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(DODCellControllerRegistry, core::Object)

DODCellControllerRegistry::DODCellControllerRegistry() {
    const core::Class& base = DODCellController::staticClass();
    for (const core::Class* cls : core::Class::allClasses()) {
        // The base class itself, and classes without the class function, contribute nothing.
        if (cls == &base || !cls->isSubclassOf(base) || !cls->answersClassFunction("preferedMappedObjects")) continue;
        // The class's own name is passed as the argument.
        core::Value answer = cls->callClassFunction("preferedMappedObjects", core::Value(cls->name()));
        // Non-array answers, and elements that are not registrations, are skipped silently.
        if (!answer.isArray()) continue;
        for (const core::Value& element : answer.array()) {
            auto registration = element.objectAs<DODCellControllerRegistration>();
            if (!registration) continue;
            auto stored = mapping_.find(registration->objectClassName());
            // Only a strictly higher priority replaces: on a tie the class
            // met first in the class list keeps the object class.
            if (stored == mapping_.end())
                mapping_.emplace(registration->objectClassName(), registration);
            else if (stored->second->priority() < registration->priority())
                stored->second = registration;
        }
    }
}

const core::Class* DODCellControllerRegistry::cellControllerClassForObject(const core::Value& object) const {
    core::Ref<DODCellControllerRegistration> registration;
    if (auto instance = object.objectAs<core::Object>()) {
        // Matches the exact class name only: an instance of a subclass of a registered object
        // class finds nothing.
        auto found = mapping_.find(instance->className());
        if (found != mapping_.end()) registration = found->second;
    }
    // Also null when the registered controller name names no known class.
    const core::Class* registered =
        registration ? core::Class::named(registration->cellControllerClassName()) : nullptr;

    auto plugins = HSPluginLoader::sharedLoader()->pluginsConformingTo(DODCellControllerPlugin::ProtocolName);
    DODCellControllerPlugin* best = nullptr;
    float bestScore = 0;
    if (plugins) {
        for (const auto& object_ : *plugins) {
            auto* plugin = dynamic_cast<DODCellControllerPlugin*>(object_.get());
            if (!plugin) continue;
            float score = plugin->scoreForObject(object);
            // Only positive scores count, and on a tie the earlier plug-in stays best.
            if (score > 0 && (!best || score > bestScore)) {
                best = plugin;
                bestScore = score;
            }
        }
    }
    if (!best) return registered;
    if (!registration) return best->cellControllerClass();
    // A tie goes to the plug-in: against priority 5, a score of 5 picks the plug-in, while a score
    // of 4.5 keeps the registration.
    return static_cast<float>(registration->priority()) > bestScore ? registered : best->cellControllerClass();
}
