#include "platform/core/objects/Object.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"
#include "platform/core/diagnostics/Log.h"

namespace core {

// ---- the root class ---------------------------------------------------------

const Class& Object::staticClass() {
    static Class& cls = Class::registerClass("Object", nullptr);
    return cls;
}
[[maybe_unused]] static const Class& kestrel_class_registration_Object = Object::staticClass();

const Class& Object::objectClass() const { return staticClass(); }
const std::string& Object::className() const { return objectClass().name(); }
bool Object::isKindOf(const Class& cls) const { return objectClass().isSubclassOf(cls); }

std::string Object::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, ": %p>", static_cast<const void*>(this));
    return "<" + className() + buf;
}

UndefinedKeyError::UndefinedKeyError(std::string className, std::string key)
    : std::runtime_error("[<" + className +
                         "> valueForUndefinedKey:]: this class is not key value coding-compliant for the key " + key +
                         "."),
      className_(std::move(className)),
      key_(std::move(key)) {}

// ---- key-value coding ---------------------------------------------------------

namespace {

std::vector<std::string_view> splitKeyPath(std::string_view keyPath) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = keyPath.find('.', start);
        parts.push_back(keyPath.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

Value Object::valueForKey(std::string_view key) const {
    if (const Class::Property* p = objectClass().property(key)) return p->getter(*this);
    return valueForUndefinedKey(key);
}

void Object::setValueForKey(const Value& value, std::string_view key) {
    const Class::Property* p = objectClass().property(key);
    if (p && p->setter) {
        p->setter(*this, value);
        return;
    }
    setValueForUndefinedKey(value, key);
}

Value Object::valueForUndefinedKey(std::string_view key) const {
    throw UndefinedKeyError(className(), std::string(key));
}

void Object::setValueForUndefinedKey(const Value&, std::string_view key) {
    throw UndefinedKeyError(className(), std::string(key));
}

Value Object::valueForKeyPath(std::string_view keyPath) const {
    std::size_t dot = keyPath.find('.');
    Value first = valueForKey(keyPath.substr(0, dot));
    if (dot == std::string_view::npos) return first;
    return core::valueForKeyPath(first, keyPath.substr(dot + 1));
}

void Object::setValueForKeyPath(const Value& value, std::string_view keyPath) {
    std::size_t dot = keyPath.rfind('.');
    if (dot == std::string_view::npos) {
        setValueForKey(value, keyPath);
        return;
    }
    Value target = valueForKeyPath(keyPath.substr(0, dot));
    if (target.isObject()) target.object()->setValueForKey(value, keyPath.substr(dot + 1));
    // A nil middle object swallows the set, as a message to nil would.
}

Value valueForKey(const Value& target, std::string_view key) {
    switch (target.type()) {
        case Value::Type::Object:
            return target.object()->valueForKey(key);
        case Value::Type::Dictionary:
            if (!key.empty() && key[0] == '@') {
                if (key == "@count") return Value(static_cast<std::int64_t>(target.count()));
                key.remove_prefix(1);
            }
            return target.dictionary().get(key);
        case Value::Type::Array:
        case Value::Type::Set: {
            if (key == "@count") return Value(static_cast<std::int64_t>(target.count()));
            // The key is asked of every element; a nil answer becomes the null marker.
            const std::vector<Value>& items = target.isArray() ? target.array() : target.set().values();
            if (target.isArray()) {
                Array out;
                out.reserve(items.size());
                for (const auto& item : items) {
                    Value v = valueForKey(item, key);
                    out.push_back(v.isNil() ? Value::null() : std::move(v));
                }
                return Value(std::move(out));
            }
            Set out;
            for (const auto& item : items) {
                Value v = valueForKey(item, key);
                if (!v.isNil()) out.insert(std::move(v));
            }
            return Value(std::move(out));
        }
        case Value::Type::Nil:
        case Value::Type::Null:
            return Value();
        default:
            throw UndefinedKeyError(target.typeName(), std::string(key));
    }
}

Value valueForKeyPath(const Value& target, std::string_view keyPath) {
    Value current = target;
    auto parts = splitKeyPath(keyPath);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A collection operator takes the rest of the path with it.
        if (parts[i] == "@count" && (current.isArray() || current.isSet())) return valueForKey(current, "@count");
        current = valueForKey(current, parts[i]);
        if (current.isNil()) return current;
    }
    return current;
}

namespace {

// Key-value coding reports a key that the receiver does not answer by
// throwing UndefinedKeyError from valueForUndefinedKey, which proxies and
// stored objects override to answer keys of their own. This is the one place
// that turns that report into a miss, for the lookups that expect one.
template <class Lookup>
std::optional<Value> ifDefined(const Lookup& lookup) {
    try {
        return lookup();
    } catch (const UndefinedKeyError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<Value> valueForKeyIfDefined(const Value& target, std::string_view key) {
    return ifDefined([&] { return valueForKey(target, key); });
}

std::optional<Value> valueForKeyPathIfDefined(const Value& target, std::string_view keyPath) {
    return ifDefined([&] { return valueForKeyPath(target, keyPath); });
}

std::optional<Value> Object::valueForKeyIfDefined(std::string_view key) const {
    return ifDefined([&] { return valueForKey(key); });
}

std::optional<Value> Object::valueForKeyPathIfDefined(std::string_view keyPath) const {
    return ifDefined([&] { return valueForKeyPath(keyPath); });
}

void setValueForKey(Value& target, const Value& value, std::string_view key) {
    switch (target.type()) {
        case Value::Type::Object:
            target.object()->setValueForKey(value, key);
            return;
        case Value::Type::Dictionary:
            target.mutableDictionary().set(Value(key), value);
            return;
        case Value::Type::Nil:
        case Value::Type::Null:
            return;
        default:
            throw UndefinedKeyError(target.typeName(), std::string(key));
    }
}

void setValueForKeyPath(Value& target, const Value& value, std::string_view keyPath) {
    std::size_t dot = keyPath.find('.');
    if (dot == std::string_view::npos) {
        setValueForKey(target, value, keyPath);
        return;
    }
    std::string_view head = keyPath.substr(0, dot), rest = keyPath.substr(dot + 1);
    if (target.isDictionary()) {
        // Dictionaries are values: write the changed inner value back.
        Value inner = target.dictionary().get(head);
        setValueForKeyPath(inner, value, rest);
        if (!inner.isNil()) target.mutableDictionary().set(Value(head), std::move(inner));
        return;
    }
    Value inner = valueForKey(target, head);
    if (inner.isObject()) setValueForKeyPath(inner, value, rest);
}

// ---- key-value observing ---------------------------------------------------------
//
// An observed object keeps, per key, a list of weak KeyListeners. A
// registration (observer, key path, options, context) owns a chain of
// PathNodes, one per key of the path: the node for "a" listens to key "a" of
// the root; when "a" changes it re-arms the node for "b" on the new value of
// "a", and so on. Declared dependent keys add nodes whose changes count as a
// change of the dependent key. Every node reports will/did to its
// registration, which reads the old and new value of the whole path from the
// root and calls the observer.
//
// Ownership runs one way: the root's ObservationInfo owns the registrations,
// they own their nodes, and the nodes are held only weakly by the objects they
// listen to. So destroying the root tears everything down, and destroying a
// middle object only leaves expired weak entries behind.

class Registration;
class PathNode;

struct KeyListener {
    bool alive = true;  // cleared by the node that owns it, which may go before a notice in flight ends
    std::function<void(ChangeKind)> will;
    std::function<void(ChangeKind)> did;
};

struct ObservationInfo {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::weak_ptr<KeyListener>>> listeners;
    std::vector<std::shared_ptr<Registration>> registrations;

    void addListener(std::string_view key, const std::shared_ptr<KeyListener>& l) {
        std::lock_guard lock(mutex);
        // Prune expired entries now and then so lists do not grow without bound.
        if (listeners.size() >= 8 && listeners.size() % 8 == 0) {
            std::erase_if(listeners, [](const auto& e) { return e.second.expired(); });
        }
        listeners.emplace_back(std::string(key), l);
    }

    std::vector<std::shared_ptr<KeyListener>> listenersFor(std::string_view key) {
        std::vector<std::shared_ptr<KeyListener>> out;
        std::lock_guard lock(mutex);
        for (const auto& [k, w] : listeners) {
            if (k != key) continue;
            if (auto l = w.lock()) out.push_back(std::move(l));
        }
        return out;
    }
};

namespace {

// Registrations removed while a notice is being delivered on this thread are
// kept until the outermost notice ends, so that no node is destroyed while
// one of its own callbacks is still on the stack.
thread_local int tNoticeDepth = 0;
thread_local std::vector<std::shared_ptr<Registration>>* tGraveyard = nullptr;

struct NoticeScope {
    NoticeScope() { ++tNoticeDepth; }
    ~NoticeScope() {
        if (--tNoticeDepth == 0 && tGraveyard) {
            auto dead = std::move(*tGraveyard);
            delete tGraveyard;
            tGraveyard = nullptr;
        }
    }
};

std::vector<std::string> splitPath(const std::string& path) {
    auto parts = splitKeyPath(path);
    return std::vector<std::string>(parts.begin(), parts.end());
}

}  // namespace

ObservationInfo& Object::observationInfo() {
    static std::mutex creation;
    std::lock_guard lock(creation);
    if (!observationInfo_) observationInfo_ = std::make_shared<ObservationInfo>();
    return *observationInfo_;
}

bool Object::hasObservers() const {
    if (!observationInfo_) return false;
    std::lock_guard lock(observationInfo_->mutex);
    return !observationInfo_->registrations.empty() ||
           std::any_of(observationInfo_->listeners.begin(), observationInfo_->listeners.end(),
                       [](const auto& e) { return !e.second.expired(); });
}

// Dependent keys may form cycles in a badly declared class; this bounds the
// depth at which they are followed.
static constexpr int kMaxDependencyDepth = 8;

// One key of an observed key path, on one object. It reports the changes of
// its key, of the rest of the path beyond it and of the keys its key depends
// on, through `sink`.
class PathNode {
public:
    using Sink = std::function<void(bool isWill, ChangeKind kind)>;

    PathNode(std::shared_ptr<const std::vector<std::string>> parts, std::size_t index, Object& object, int depth,
             Sink sink)
        : parts_(std::move(parts)), index_(index), depth_(depth), object_(object.weakRef()), sink_(std::move(sink)) {
        const std::string& key = (*parts_)[index_];
        listener_ = std::make_shared<KeyListener>();
        listener_->will = [this](ChangeKind kind) { sink_(true, reportedKind(kind)); };
        listener_->did = [this](ChangeKind kind) {
            rearmChild();
            sink_(false, reportedKind(kind));
        };
        object.observationInfo().addListener(key, listener_);

        if (depth_ < kMaxDependencyDepth) {
            for (const auto& path : object.objectClass().keyPathsAffecting(key)) {
                auto dependencyParts = std::make_shared<const std::vector<std::string>>(splitPath(path));
                dependencies_.push_back(
                    std::make_unique<PathNode>(dependencyParts, 0, object, depth_ + 1, [this](bool isWill, ChangeKind) {
                        // A dependency's change is a change of this key.
                        if (!isWill) rearmChild();
                        sink_(isWill, ChangeKind::Setting);
                    }));
            }
        }
        rearmChild();
    }

    ~PathNode() { listener_->alive = false; }

private:
    ChangeKind reportedKind(ChangeKind kind) const {
        // A change of a middle key is a plain setting of the whole path.
        return index_ + 1 == parts_->size() ? kind : ChangeKind::Setting;
    }

    void rearmChild() {
        child_.reset();
        if (index_ + 1 >= parts_->size()) return;
        auto object = object_.lock();
        if (!object) return;
        std::optional<Value> next = object->valueForKeyIfDefined((*parts_)[index_]);
        if (next && next->isObject()) {
            child_ = std::make_unique<PathNode>(parts_, index_ + 1, *next->object(), depth_,
                                                [this](bool isWill, ChangeKind kind) { sink_(isWill, kind); });
        }
    }

    std::shared_ptr<const std::vector<std::string>> parts_;
    std::size_t index_;
    int depth_;
    WeakRef<Object> object_;
    Sink sink_;
    std::shared_ptr<KeyListener> listener_;
    std::vector<std::unique_ptr<PathNode>> dependencies_;
    std::unique_ptr<PathNode> child_;  // the rest of the path, on the current value of this key
};

class Registration {
public:
    Registration(Object& root, Object& observer, std::string keyPath, unsigned options, ObservationContext context)
        : root_(&root),
          observer_(observer.weakRef()),
          observerAddress_(&observer),
          keyPath_(std::move(keyPath)),
          options_(options),
          context_(context) {
        auto parts = std::make_shared<const std::vector<std::string>>(splitPath(keyPath_));
        head_ = std::make_unique<PathNode>(parts, 0, root, 0, [this](bool isWill, ChangeKind kind) {
            if (isWill) {
                will(kind);
            } else {
                did(kind);
            }
        });
    }

    bool matches(const Object* observer, std::string_view keyPath, ObservationContext context) const {
        return observerAddress_ == observer && keyPath_ == keyPath && (context == nullptr || context_ == context);
    }
    bool observerGone() const { return observer_.expired(); }
    void cancel() { cancelled_ = true; }

    void sendInitial() {
        if (!(options_ & ObservingOptionInitial)) return;
        Change change;
        if (options_ & ObservingOptionNew) change.newValue = currentValue();
        deliver(change);
    }

private:
    void will(ChangeKind kind) {
        if (cancelled_) return;
        Value old = (options_ & ObservingOptionOld) ? currentValue() : Value();
        pending_.push_back(old);
        if (options_ & ObservingOptionPrior) {
            Change change;
            change.kind = kind;
            change.isPrior = true;
            change.oldValue = old;
            deliver(change);
        }
    }

    void did(ChangeKind kind) {
        if (cancelled_) return;
        Change change;
        change.kind = kind;
        if (!pending_.empty()) {
            change.oldValue = std::move(pending_.back());
            pending_.pop_back();
        }
        if (options_ & ObservingOptionNew) change.newValue = currentValue();
        deliver(change);
    }

    Value currentValue() const { return root_->valueForKeyPathIfDefined(keyPath_).value_or(Value()); }

    void deliver(const Change& change) {
        auto observer = observer_.lock();
        if (!observer) return;  // the observer went away without removing itself
        observer->observeValueForKeyPath(keyPath_, *root_, change, context_);
    }

    Object* root_;  // the registration lives inside the root's ObservationInfo
    WeakRef<Object> observer_;
    const Object* observerAddress_;
    std::string keyPath_;
    unsigned options_;
    ObservationContext context_;
    std::unique_ptr<PathNode> head_;
    std::vector<Value> pending_;  // old values of changes announced but not yet done
    bool cancelled_ = false;
};

// Ends a registration. A notice under way may still run inside its nodes, so
// during a notice it is kept until the outermost notice on this thread ends.
static void retire(std::shared_ptr<Registration> registration) {
    registration->cancel();
    if (tNoticeDepth > 0) {
        if (!tGraveyard) tGraveyard = new std::vector<std::shared_ptr<Registration>>();
        tGraveyard->push_back(std::move(registration));
    }
}

void Object::addObserver(Object& observer, std::string_view keyPath, unsigned options, ObservationContext context) {
    CORE_ASSERT(!observer.weakRef().expired(), "an observer must be owned through a core::Ref");
    CORE_ASSERT(!keyPath.empty(), "an empty key path cannot be observed");
    auto registration = std::make_shared<Registration>(*this, observer, std::string(keyPath), options, context);
    {
        ObservationInfo& info = observationInfo();
        std::lock_guard lock(info.mutex);
        for (auto it = info.registrations.begin(); it != info.registrations.end();) {
            if ((*it)->observerGone()) {
                retire(std::move(*it));
                it = info.registrations.erase(it);
            } else {
                ++it;
            }
        }
        info.registrations.push_back(registration);
    }
    registration->sendInitial();
}

void Object::removeObserver(Object& observer, std::string_view keyPath, ObservationContext context) {
    std::shared_ptr<Registration> removed;
    if (observationInfo_) {
        std::lock_guard lock(observationInfo_->mutex);
        auto& regs = observationInfo_->registrations;
        for (auto it = regs.rbegin(); it != regs.rend(); ++it) {
            if ((*it)->matches(&observer, keyPath, context)) {
                removed = *it;
                regs.erase(std::next(it).base());
                break;
            }
        }
    }
    if (!removed) {
        CORE_LOG(
            "cannot remove an observer %@ for the key path \"%@\" from %@ because it is not registered as an "
            "observer",
            observer.description(), std::string(keyPath), description());
        return;
    }
    retire(std::move(removed));
}

void Object::willChangeValueForKey(std::string_view key) { willChangeForKey(key, ChangeKind::Setting); }
void Object::didChangeValueForKey(std::string_view key) { didChangeForKey(key, ChangeKind::Setting); }

void Object::willChangeForKey(std::string_view key, ChangeKind kind) {
    if (!observationInfo_) return;
    auto info = observationInfo_;  // keeps the lists alive if an observer removes itself
    NoticeScope scope;
    for (const auto& l : info->listenersFor(key))
        if (l->alive) l->will(kind);
}

void Object::didChangeForKey(std::string_view key, ChangeKind kind) {
    if (!observationInfo_) return;
    auto info = observationInfo_;
    NoticeScope scope;
    for (const auto& l : info->listenersFor(key))
        if (l->alive) l->did(kind);
}

void Object::observeValueForKeyPath(std::string_view keyPath, Object& object, const Change&, ObservationContext) {
    CORE_LOG("%@ received a change of \"%@\" of %@ that no subclass handled", description(), std::string(keyPath),
             object.description());
}

Object::Object() = default;
Object::~Object() = default;

}  // namespace core
