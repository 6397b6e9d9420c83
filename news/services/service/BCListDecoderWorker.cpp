/*
 * Registers the decoder for the instance tree, the followed dossiers and the dossier search, and
 * decides which nested values of an item survive decoding. Nested objects are flattened into the
 * item, "items" arrays go through the base's array handling, and any other nested value is
 * dropped.
 */
#include "news/services/service/BCListDecoderWorker.h"

CORE_DEFINE_CLASS(BCListDecoderWorker, BCBaseDecoderWorker, [](core::ClassBuilder<BCListDecoderWorker>& c) {
    c.protocols({"RUDDecoderRegistration"});
    c.classFunction("supportedURLPaths", [](const core::Value&) {
        return core::Value(core::Array{"^/actu/mobile/arbo", "^/like/api/get_membre_world.json",
                                       "^/world/api/search_and_sort_by_interest.json"});
    });
})

void BCListDecoderWorker::processRelationsForKey(const std::string& key, const core::Value& value,
                                                 core::Dictionary& fields, core::ErrorPtr* error) const {
    // Both keys are handled the same way: the object's entries are written straight into the
    // item's fields, next to its top-level ones.
    if ((key == "tab_type" || key == "world_index") && value.isDictionary()) {
        // The item's own name stays: only the object's other entries are lent.
        for (const auto& [name, entry] : value.dictionary()) {
            if (name.isString() && name.string() == "name") continue;
            fields.set(name, entry);
        }
    } else if (key == "items" && value.isArray()) {
        // The array goes through the base class's array handling, which yields the resources the
        // instance worker later maps as themas.
        processRelationsForKeyWithArrayValue(key, value, fields, error);
    }
}
