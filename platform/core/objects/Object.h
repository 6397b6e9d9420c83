#pragma once
// core::Object: the root of every class of the system that takes part in the
// dynamic machinery: shared ownership with weak references, a description,
// equality and hash, key-value coding and key-value observing.
//
// Objects are always owned through core::Ref (std::shared_ptr); observers and
// delegates are held weakly, so an observer or an observed object that goes
// away never leaves a dangling pointer behind.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/objects/Value.h"

namespace core {

class Class;
class Object;
struct ObservationInfo;

template <class T>
using Ref = std::shared_ptr<T>;
template <class T>
using WeakRef = std::weak_ptr<T>;

// Options of an observation, combined with |.
enum ObservingOptions : unsigned {
    ObservingOptionNone = 0,
    ObservingOptionNew = 1u << 0,
    ObservingOptionOld = 1u << 1,
    ObservingOptionInitial = 1u << 2,
    ObservingOptionPrior = 1u << 3,
};

// The kind of a change record.
enum class ChangeKind : std::uint8_t {
    Setting = 1,
    Insertion = 2,
    Removal = 3,
    Replacement = 4,
};

// The change record handed to an observer.
struct Change {
    ChangeKind kind = ChangeKind::Setting;
    Value newValue;        // set with ObservingOptionNew (nil when the new value is nil)
    Value oldValue;        // set with ObservingOptionOld
    bool isPrior = false;  // the notice sent before the change (ObservingOptionPrior)
};

// An opaque context tag. Observation contexts of the libraries are texts such
// as "rez.azivizivuvuzav.HSBindingConnectorContext": use the address of a
// static constant as the tag so that two libraries never collide.
using ObservationContext = const void*;

// Thrown by key-value coding for a key that the receiver does not answer.
class UndefinedKeyError : public std::runtime_error {
public:
    UndefinedKeyError(std::string className, std::string key);
    const std::string& key() const noexcept { return key_; }
    const std::string& className() const noexcept { return className_; }

private:
    std::string className_;
    std::string key_;
};

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const Class& staticClass();
    virtual const Class& objectClass() const;
    const std::string& className() const;
    bool isKindOf(const Class& cls) const;

    // "<KRRadio: 0x55d0c1a2b3c0>" by default.
    virtual std::string description() const;
    // Identity by default.
    virtual bool isEqual(const Object& other) const { return this == &other; }
    virtual std::size_t hash() const { return reinterpret_cast<std::uintptr_t>(this) >> 4; }

    Ref<Object> ref() { return shared_from_this(); }
    WeakRef<Object> weakRef() { return weak_from_this(); }

    // ---- key-value coding ------------------------------------------------
    // The value of a property by name. Looks up the class's registered
    // properties, then asks valueForUndefinedKey.
    virtual Value valueForKey(std::string_view key) const;
    virtual void setValueForKey(const Value& value, std::string_view key);
    // Dotted key paths: "content.title". A nil middle value gives nil.
    Value valueForKeyPath(std::string_view keyPath) const;
    void setValueForKeyPath(const Value& value, std::string_view keyPath);
    // The same lookups for a key that may be missing: nullopt where the
    // lookups above throw UndefinedKeyError.
    std::optional<Value> valueForKeyIfDefined(std::string_view key) const;
    std::optional<Value> valueForKeyPathIfDefined(std::string_view keyPath) const;
    // Throws UndefinedKeyError by default. Proxies override these to answer any key.
    virtual Value valueForUndefinedKey(std::string_view key) const;
    virtual void setValueForUndefinedKey(const Value& value, std::string_view key);

    // ---- key-value observing ---------------------------------------------
    // Registers `observer` (held weakly) for changes of `keyPath` of this
    // object. Key paths across to-one relations follow a change of any middle
    // object. The same (observer, key path, context) may be added twice and
    // is then notified twice, once per registration.
    void addObserver(Object& observer, std::string_view keyPath, unsigned options = ObservingOptionNone,
                     ObservationContext context = nullptr);
    // Removes the most recent matching registration. With a null context,
    // any context matches. Removing what was never added is a no-op that logs.
    void removeObserver(Object& observer, std::string_view keyPath, ObservationContext context = nullptr);
    bool hasObservers() const;

    // Manual change notices. Property setters send these around the change
    // (see setProperty); classes send them directly for derived values.
    void willChangeValueForKey(std::string_view key);
    void didChangeValueForKey(std::string_view key);
    // To-many change notices for insertion, removal and replacement.
    void willChangeForKey(std::string_view key, ChangeKind kind);
    void didChangeForKey(std::string_view key, ChangeKind kind);

    // Called on the observer. An override handles its own contexts and hands
    // any other to its base class's override.
    virtual void observeValueForKeyPath(std::string_view keyPath, Object& object, const Change& change,
                                        ObservationContext context);

protected:
    // Sets a member and sends the change notices for `key` around it: the
    // automatic notices of a property setter.
    template <class T, class U>
    void setProperty(std::string_view key, T& member, U&& value) {
        willChangeValueForKey(key);
        member = std::forward<U>(value);
        didChangeValueForKey(key);
    }

private:
    friend struct ObservationInfo;
    friend class PathNode;
    std::shared_ptr<ObservationInfo> observationInfo_;  // created on first observer
    ObservationInfo& observationInfo();
};

// Key-value coding on any value: objects answer through their properties,
// dictionaries by entry, arrays by mapping the key over their elements (and
// "@count"), nil and the null marker give nil.
Value valueForKey(const Value& target, std::string_view key);
Value valueForKeyPath(const Value& target, std::string_view keyPath);
// Sets on an object, or an entry of a dictionary held in `target`.
// The same lookups for a key that may be missing: nullopt where the lookups
// above throw UndefinedKeyError (a key that an element of an array does not
// answer misses for the whole array).
std::optional<Value> valueForKeyIfDefined(const Value& target, std::string_view key);
std::optional<Value> valueForKeyPathIfDefined(const Value& target, std::string_view keyPath);
void setValueForKey(Value& target, const Value& value, std::string_view key);
void setValueForKeyPath(Value& target, const Value& value, std::string_view keyPath);

}  // namespace core
