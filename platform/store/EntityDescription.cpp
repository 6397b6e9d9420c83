/*
 * Answers lookups on an immutable entity description: the ancestry test, member lookups by name
 * through the prebuilt maps, and finding an entity by name through a context's model.
 */
#include "platform/store/EntityDescription.h"

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"

namespace store {

// Walks the superentity chain from this entity upward, so the result is true when other is this
// entity or one of its ancestors.
bool EntityDescription::isKindOfEntity(const EntityDescription& other) const noexcept {
    for (const EntityDescription* e = this; e; e = e->superentity_)
        if (e == &other) return true;
    return false;
}

const AttributeDescription* EntityDescription::attributeNamed(std::string_view name) const {
    auto found = attributesByName_.find(name);
    return found == attributesByName_.end() ? nullptr : found->second;
}

const RelationshipDescription* EntityDescription::relationshipNamed(std::string_view name) const {
    auto found = relationshipsByName_.find(name);
    return found == relationshipsByName_.end() ? nullptr : found->second;
}

// Returns null when the context has no model, as well as when the name is unknown.
const EntityDescription* EntityDescription::entityForName(std::string_view name, const ManagedObjectContext& context) {
    const ManagedObjectModel* model = context.model();
    return model ? model->entityNamed(name) : nullptr;
}

}  // namespace store
