#pragma once
// store::EntityDescription: one entity of a model: its name, the C++ class of
// its objects, its parent entity, and its attributes and relationships
// (inherited ones first, at the same slots as in the parent). Immutable once
// the model is loaded, so any thread may read it (the pipeline's mappers read
// entity descriptions on their own queue).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/store/AttributeDescription.h"
#include "platform/store/RelationshipDescription.h"

namespace store {

class ManagedObjectContext;
class ManagedObjectModel;

class EntityDescription {
public:
    const std::string& name() const noexcept { return name_; }
    // The registered class of its objects (core::Class); "" for the plain store::ManagedObject.
    const std::string& managedObjectClassName() const noexcept { return className_; }
    bool isAbstract() const noexcept { return abstract_; }
    const EntityDescription* superentity() const noexcept { return superentity_; }
    const std::vector<const EntityDescription*>& subentities() const noexcept { return subentities_; }
    // The top of the entity's inheritance tree; the tree shares one table.
    const EntityDescription& rootEntity() const noexcept { return *root_; }
    const ManagedObjectModel& model() const noexcept { return *model_; }
    // This entity or one of its descendants.
    bool isKindOfEntity(const EntityDescription& other) const noexcept;
    // This entity and all its descendants, this one first.
    const std::vector<const EntityDescription*>& selfAndDescendants() const noexcept { return family_; }
    // The entity's position in its model (stable for one model).
    std::size_t index() const noexcept { return index_; }

    // All attributes and relationships, inherited ones first.
    const std::vector<const AttributeDescription*>& attributes() const noexcept { return attributes_; }
    const std::vector<const RelationshipDescription*>& relationships() const noexcept { return relationships_; }
    const AttributeDescription* attributeNamed(std::string_view name) const;
    const RelationshipDescription* relationshipNamed(std::string_view name) const;
    bool hasProperty(std::string_view name) const { return attributeNamed(name) || relationshipNamed(name); }

    // The entity named `name` in the model of the context's coordinator, or null.
    static const EntityDescription* entityForName(std::string_view name, const ManagedObjectContext& context);

    EntityDescription(const EntityDescription&) = delete;
    EntityDescription& operator=(const EntityDescription&) = delete;
    EntityDescription() = default;

private:
    friend class ManagedObjectModel;
    std::string name_;
    std::string className_;
    std::string parentName_;
    bool abstract_ = false;
    const EntityDescription* superentity_ = nullptr;
    const EntityDescription* root_ = this;
    const ManagedObjectModel* model_ = nullptr;
    std::size_t index_ = 0;
    std::vector<const EntityDescription*> subentities_;
    std::vector<const EntityDescription*> family_;
    // Owned declarations of this entity itself.
    std::vector<std::unique_ptr<AttributeDescription>> ownAttributes_;
    std::vector<std::unique_ptr<RelationshipDescription>> ownRelationships_;
    std::vector<const AttributeDescription*> attributes_;
    std::vector<const RelationshipDescription*> relationships_;
    std::unordered_map<std::string_view, const AttributeDescription*> attributesByName_;
    std::unordered_map<std::string_view, const RelationshipDescription*> relationshipsByName_;
};

}  // namespace store
