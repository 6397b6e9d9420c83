#pragma once
// core::ValueTransformer: the platform's value transformer, the base of the
// library's transformers. A transformer turns a bound value into what a view
// shows and, when its class allows it, back again. Transformers can be
// registered under a name; asking for a name that nothing was registered
// under but that names a transformer class makes one instance of that class
// and registers it under the name.
//
// It lives beside the bindings because they are its only user; it keeps the
// platform's namespace so that it can move into platform/core unchanged.
//
//   auto negate = core::ValueTransformer::valueTransformerForName("HSNegateBooleanValueTransformer");
//   negate->transformedValue(core::Value(true));  // false

#include <string>
#include <string_view>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace core {

class ValueTransformer : public Object {
    CORE_OBJECT(ValueTransformer)

public:
    // The forward value: `value` unchanged here.
    virtual Value transformedValue(const Value& value) const;
    // The reverse value, for transformers that allow it: the forward value
    // here. Asking a transformer that does not allow it is a programming error.
    virtual Value reverseTransformedValue(const Value& value) const;
    // The class-level answer whether reverse transformation is allowed.
    virtual bool allowsReverseTransformation() const { return true; }
    // The name of the class of the forward result ("NSString", "NSNumber", "id").
    virtual std::string transformedValueClass() const { return "id"; }

    // The named registry (thread-safe). Registering null removes the name.
    static void setValueTransformer(Ref<ValueTransformer> transformer, std::string_view name);
    static Ref<ValueTransformer> valueTransformerForName(std::string_view name);
};

}  // namespace core
