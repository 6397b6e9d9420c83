#pragma once
// store::AttributeDescription: one attribute of an entity, as the model file
// declares it. Immutable once the model is loaded, so it is readable from any
// thread.

#include <cstdint>
#include <string>

#include "platform/core/objects/Value.h"

namespace store {

class EntityDescription;

// The type codes of the model file.
enum class AttributeType : int {
    Undefined = 0,
    Integer16 = 100,
    Integer32 = 200,
    Integer64 = 300,
    Decimal = 400,
    Double = 500,
    Float = 600,
    String = 700,
    Boolean = 800,
    Date = 900,
    BinaryData = 1000,
    Transformable = 1800,
    ObjectID = 2000,
};

class AttributeDescription {
public:
    const std::string& name() const noexcept { return name_; }
    AttributeType attributeType() const noexcept { return type_; }
    bool isOptional() const noexcept { return optional_; }
    bool isIndexed() const noexcept { return indexed_; }
    // Whether no two stored objects of the entity may hold one value of it
    // (`unique="YES"` in the model file): a save that inserts an object whose
    // value is already stored writes the stored row instead.
    bool isUnique() const noexcept { return unique_; }
    // The value a newly inserted object starts with (nil when none).
    const core::Value& defaultValue() const noexcept { return defaultValue_; }
    // The entity that declares the attribute (a parent, for inherited ones).
    const EntityDescription& entity() const noexcept { return *entity_; }

    // Whether the attribute has a column. Undefined, transformable and
    // object-ID attributes live in memory only.
    bool isStored() const noexcept;
    // The position of the attribute's value in every object of the entity and
    // of its sub-entities (inherited attributes keep their parent's slot).
    std::size_t slot() const noexcept { return slot_; }
    const std::string& columnName() const noexcept { return column_; }

    // Whether `value` is of a kind this attribute accepts (nil always is).
    bool acceptsValue(const core::Value& value) const;
    // `value` converted to the attribute's own kind when that can be done
    // without loss ("12" for an integer attribute becomes 12); the value
    // unchanged otherwise. Predicates compare through this, in memory and in
    // SQL alike.
    core::Value coerce(const core::Value& value) const;

    static const char* typeName(AttributeType type);
    static bool isKnownType(int code);

private:
    friend class ManagedObjectModel;
    std::string name_;
    AttributeType type_ = AttributeType::Undefined;
    bool optional_ = true;
    bool indexed_ = false;
    bool unique_ = false;
    core::Value defaultValue_;
    const EntityDescription* entity_ = nullptr;
    std::size_t slot_ = 0;
    std::string column_;
};

}  // namespace store
