/*
 * Keeps one process-wide table of classes, by name and in registration order, and one table from
 * each protocol name to the protocols it incorporates, all behind one recursive mutex.
 * registerClass creates each Class, which ClassBuilder and setClassProtocols then fill in. The
 * queries walk the superclass chain one class at a time, up to a null superclass. Conformance is
 * worked out at query time by expanding declared names through Protocol::closure, so a protocol
 * declared after a class registered still counts.
 */
#include "platform/core/objects/Class.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Object.h"

namespace core {

// The registry is filled during static initialisation, before main, and read
// afterwards from any thread; the mutex makes late registrations (and the
// lazily built class objects) safe too.
class ClassRegistry {
public:
    static ClassRegistry& shared() {
        // Never destroyed: worker threads look classes up until the process ends.
        static ClassRegistry& registry = *new ClassRegistry;
        return registry;
    }
    std::recursive_mutex mutex;
    std::deque<Class*> ordered;  // registration order
    // Holds the same pointers as `ordered`; each Class is created once in registerClass and never
    // deleted.
    std::unordered_map<std::string, Class*> byName;
    std::unordered_map<std::string, std::vector<std::string>> protocols;  // name -> incorporated
};

// Looking a name up here creates its entry even with nothing to incorporate. New names are
// appended after the existing ones and repeats are skipped, so declaring a protocol again never
// duplicates a name.
void Protocol::declare(std::string_view name, std::vector<std::string> incorporates) {
    auto& r = ClassRegistry::shared();
    std::lock_guard lock(r.mutex);
    auto& list = r.protocols[std::string(name)];
    for (auto& p : incorporates)
        if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(std::move(p));
}

std::vector<std::string> Protocol::closure(std::string_view name) {
    auto& r = ClassRegistry::shared();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out{std::string(name)};
    // `out` is both the result and the work queue, so indexing is used because push_back may
    // reallocate. The find before each push ends cycles: with A incorporating B and B
    // incorporating A, closure("A") gives {A, B}.
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto it = r.protocols.find(out[i]);
        if (it == r.protocols.end()) continue;
        for (const auto& p : it->second)
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
    return out;
}

Class::Class(std::string name, const Class* superclass) : name_(std::move(name)), superclass_(superclass) {}

Class& Class::registerClass(std::string name, const Class* superclass) {
    auto& r = ClassRegistry::shared();
    std::lock_guard lock(r.mutex);
    // The duplicate check comes before insertion, so a second registration of one name asserts.
    CORE_ASSERT(!r.byName.count(name), "class %s registered twice", name.c_str());
    Class* c = new Class(name, superclass);  // lives for the process
    r.byName.emplace(std::move(name), c);
    r.ordered.push_back(c);
    return *c;
}

// Replaces the list rather than adding to it: calling protocols() twice keeps only the second
// list.
void setClassProtocols(Class& c, std::vector<std::string> names) { c.protocols_ = std::move(names); }

// The chain starts at this class itself.
bool Class::isSubclassOf(const Class& other) const {
    for (const Class* c = this; c; c = c->superclass_)
        if (c == &other) return true;
    return false;
}

bool Class::declaresProtocol(std::string_view protocol) const {
    // Protocols may be declared (with what they incorporate) after the class
    // registered, so the closure is recomputed from the declared names.
    for (const auto& n : protocols_) {
        // The closure is recomputed on every call, taking the registry lock each time.
        for (const auto& p : Protocol::closure(n))
            if (p == protocol) return true;
    }
    return false;
}

bool Class::conformsTo(std::string_view protocol) const {
    for (const Class* c = this; c; c = c->superclass_)
        if (c->declaresProtocol(protocol)) return true;
    return false;
}

std::shared_ptr<Object> Class::instantiate() const {
    CORE_ASSERT(factory_, "class %s cannot be instantiated by name", name_.c_str());
    return factory_();
}

bool Class::answersClassFunction(std::string_view name) const {
    for (const Class* c = this; c; c = c->superclass_)
        if (c->classFunctions_.find(name) != c->classFunctions_.end()) return true;
    return false;
}

Value Class::callClassFunction(std::string_view name, const Value& argument) const {
    for (const Class* c = this; c; c = c->superclass_) {
        auto it = c->classFunctions_.find(name);
        // The most derived class with the name wins, so a subclass's function hides a base class's
        // function of the same name.
        if (it != c->classFunctions_.end()) return it->second(argument);
    }
    CORE_ASSERT(false, "class %s does not answer %.*s", name_.c_str(), static_cast<int>(name.size()), name.data());
}

const Class::Property* Class::property(std::string_view name) const {
    for (const Class* c = this; c; c = c->superclass_) {
        // Searched from the most derived class up, so a subclass's property hides a base class's
        // property of the same name.
        for (const auto& p : c->properties_)
            if (p.name == name) return &p;
    }
    return nullptr;
}

std::vector<const Class::Property*> Class::properties() const {
    std::vector<const Class*> chain;
    for (const Class* c = this; c; c = c->superclass_) chain.push_back(c);
    std::vector<const Property*> out;
    // The chain is gathered derived-first and read in reverse: for C derived from B derived from
    // A, A's properties come first, then B's, then C's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& p : (*it)->properties_) out.push_back(&p);
    return out;
}

std::vector<std::string> Class::keyPathsAffecting(std::string_view key) const {
    std::vector<std::string> out;
    for (const Class* c = this; c; c = c->superclass_) {
        auto it = c->affecting_.find(key);
        // Own key paths come first, then those of each base class in turn, with no duplicates
        // removed.
        if (it != c->affecting_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

const Class* Class::named(std::string_view name) {
    auto& r = ClassRegistry::shared();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const Class*> Class::allClasses() {
    auto& r = ClassRegistry::shared();
    std::lock_guard lock(r.mutex);
    // A copy, so the caller can iterate without holding the lock; classes registered later are not
    // in it.
    return std::vector<const Class*>(r.ordered.begin(), r.ordered.end());
}

}  // namespace core
