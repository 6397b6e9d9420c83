/*
 * Implements the base transformer and one process-wide registry of named transformers, guarded by
 * a single mutex. valueTransformerForName looks the name up first and, on a miss, makes an
 * instance of the transformer class of that name and caches it, so later lookups share that
 * instance.
 */
#include "libs/bindings/ValueTransformer.h"

#include <map>
#include <mutex>

#include "platform/core/diagnostics/Assert.h"

namespace core {

CORE_DEFINE_CLASS(ValueTransformer, Object)

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, Ref<ValueTransformer>, std::less<>> byName;
};

Registry& transformerRegistry() {
    static Registry* r = new Registry();  // never destroyed: transformers may be asked for during exit
    return *r;
}

}  // namespace

Value ValueTransformer::transformedValue(const Value& value) const { return value; }

Value ValueTransformer::reverseTransformedValue(const Value& value) const {
    // The assertion names the concrete class; a subclass that allows reversal but does not
    // override this gets its forward result.
    CORE_ASSERT(allowsReverseTransformation(), "%s does not allow reverse transformation", className().c_str());
    return transformedValue(value);
}

void ValueTransformer::setValueTransformer(Ref<ValueTransformer> transformer, std::string_view name) {
    Registry& r = transformerRegistry();
    std::lock_guard lock(r.mutex);
    if (transformer) {
        // insert_or_assign replaces an earlier transformer of the same name.
        r.byName.insert_or_assign(std::string(name), std::move(transformer));
    } else if (auto it = r.byName.find(name); it != r.byName.end()) {
        r.byName.erase(it);
    }
}

Ref<ValueTransformer> ValueTransformer::valueTransformerForName(std::string_view name) {
    Registry& r = transformerRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.byName.find(name); it != r.byName.end()) return it->second;
    const Class* cls = Class::named(name);
    // A name of no class, of a class outside ValueTransformer or of one that cannot be
    // instantiated answers null and caches nothing.
    if (!cls || !cls->isSubclassOf(staticClass()) || !cls->canInstantiate()) return nullptr;
    auto transformer = std::dynamic_pointer_cast<ValueTransformer>(cls->instantiate());
    if (transformer) r.byName.emplace(std::string(name), transformer);
    return transformer;
}

}  // namespace core
