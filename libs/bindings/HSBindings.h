#pragma once
// The binding calls that every object answers. They are free functions in
// the namespace HSBindings, since core::Object is not this library's to
// extend; call them qualified.
//
//   HSBindings::bind(*label, "text", *controller, "content.title");
//   HSBindings::bind(*view, "hidden", *controller, "content.enabled",
//                    core::Dictionary{{HSValueTransformerNameBindingOption, "HSNegateBooleanValueTransformer"}});
//   ...  // in the teardown:
//   HSBindings::unbind(*label, "text");
//
// Objects that bind, and the objects they bind to, must be owned through a
// core::Ref. Neither is retained by the binding.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace HSBindings {

// Binds `binding` (a key path of `object`) to `keyPath` of `target`,
// replacing any earlier binding of that name on `object`.
void bind(core::Object& object, std::string_view binding, core::Object& target, std::string_view keyPath,
          const core::Dictionary& options = {});
// Stops the binding; nothing happens for a name that was never bound. Safe
// in the bound object's destructor, the usual place to unbind.
void unbind(core::Object& object, std::string_view binding);
// A copy of the binding's options; empty when there is no such binding.
core::Dictionary infoForBinding(core::Object& object, std::string_view binding);

// Sets `value` at `keyPath` of `target`. A dictionary on the path is a value,
// not an object: the changed copy is written back to the key it was read
// from, so the edit reaches the dictionary its holder keeps. A nil middle
// value swallows the set.
void setValueAtKeyPath(core::Object& target, const core::Value& value, std::string_view keyPath);
// The same on a value: an object, or a dictionary changed in place.
void setValueAtKeyPath(core::Value& target, const core::Value& value, std::string_view keyPath);

// Adds `binding` to the bindings that `cls` exposes.
void exposeBinding(const core::Class& cls, std::string_view binding);
// The bindings exposed by the object's class and its base classes, without repeats.
std::vector<std::string> exposedBindings(const core::Object& object);

}  // namespace HSBindings
