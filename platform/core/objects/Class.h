#pragma once
// core::Class: the run-time class list. Every class that a registry, the
// plug-in loader or key-value coding must find registers itself once, at
// static-initialisation time, with its name, its base class, the protocols it
// declares itself, a factory, its properties and its class-side functions.
//
//   // KRClient.h
//   class KRClient : public core::Object {
//       CORE_OBJECT(KRClient)
//   public: ...
//   };
//   // KRClient.cpp
//   CORE_DEFINE_CLASS(KRClient, core::Object, [](core::ClassBuilder<KRClient>& c) {
//       c.protocols({"RUDFetcherWorkerRegistration"});
//       c.property("userAgent", &KRClient::userAgent, &KRClient::setUserAgent);
//       c.classFunction("priority", [](const core::Value&) { return core::Value(10); });
//   });
//
// Libraries that register classes are linked whole (see cmake/Kestrel.cmake),
// otherwise the linker drops the object files that nothing else names.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Value.h"

namespace core {

class Object;
template <class T>
class ClassBuilder;

// A protocol by name, with the protocols it incorporates.
class Protocol {
public:
    // Declares a protocol (idempotent; a later declaration adds incorporated protocols).
    static void declare(std::string_view name, std::vector<std::string> incorporates = {});
    // The names of the protocols `name` incorporates, transitively, with itself.
    static std::vector<std::string> closure(std::string_view name);
};

class Class {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;
    using ClassFunction = std::function<Value(const Value& argument)>;
    using Getter = std::function<Value(const Object&)>;
    using Setter = std::function<void(Object&, const Value&)>;

    struct Property {
        std::string name;
        std::string typeName;  // the declared C++ type, e.g. "std::string", "KRRadio"
        Getter getter;
        Setter setter;  // empty for read-only properties
    };

    const std::string& name() const noexcept { return name_; }
    const Class* superclass() const noexcept { return superclass_; }

    bool isSubclassOf(const Class& other) const;  // true for the class itself
    // Whether this class declares `protocol` itself (directly, or through a
    // protocol it declares that incorporates it). Base classes do not count.
    bool declaresProtocol(std::string_view protocol) const;
    // Whether this class or any base class declares `protocol`.
    bool conformsTo(std::string_view protocol) const;
    const std::vector<std::string>& declaredProtocols() const noexcept { return protocols_; }

    bool canInstantiate() const noexcept { return static_cast<bool>(factory_); }
    std::shared_ptr<Object> instantiate() const;  // asserts when the class has no factory

    // Class-side functions: the class methods that registries ask.
    bool answersClassFunction(std::string_view name) const;  // own or inherited
    Value callClassFunction(std::string_view name, const Value& argument = Value()) const;

    // Properties, own and inherited, for key-value coding.
    const Property* property(std::string_view name) const;
    std::vector<const Property*> properties() const;  // base classes' first

    // Keys whose change also changes `key` (key paths allowed), own and inherited.
    std::vector<std::string> keyPathsAffecting(std::string_view key) const;

    // Lookup by name; null when unknown.
    static const Class* named(std::string_view name);
    // Every registered class, in registration order (stable within a run).
    static std::vector<const Class*> allClasses();

    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    // Used by CORE_DEFINE_CLASS; call ClassBuilder instead.
    static Class& registerClass(std::string name, const Class* superclass);

private:
    explicit Class(std::string name, const Class* superclass);
    template <class T>
    friend class ClassBuilder;
    friend class ClassRegistry;
    friend void setClassProtocols(Class& c, std::vector<std::string> names);

    std::string name_;
    const Class* superclass_;
    std::vector<std::string> protocols_;  // as declared; what they incorporate is looked up when asked
    Factory factory_;
    std::map<std::string, ClassFunction, std::less<>> classFunctions_;
    std::vector<Property> properties_;
    std::map<std::string, std::vector<std::string>, std::less<>> affecting_;
};

// Conversions between C++ property types and Value, used by ClassBuilder.
// Overload valueFrom/fromValue for further types where needed.
template <class T>
struct ValueConversion;

template <>
struct ValueConversion<Value> {
    static Value to(const Value& v) { return v; }
    static Value from(const Value& v) { return v; }
    static constexpr const char* name = "id";
};
template <>
struct ValueConversion<std::string> {
    static Value to(const std::string& v) { return Value(v); }
    static std::string from(const Value& v) { return v.isString() ? v.string() : std::string(); }
    static constexpr const char* name = "NSString";
};
template <>
struct ValueConversion<bool> {
    static Value to(bool v) { return Value(v); }
    static bool from(const Value& v) { return v.isNilOrNull() ? false : v.boolValue(); }
    static constexpr const char* name = "BOOL";
};
template <>
struct ValueConversion<double> {
    static Value to(double v) { return Value(v); }
    static double from(const Value& v) { return v.isNilOrNull() ? 0.0 : v.doubleValue(); }
    static constexpr const char* name = "double";
};
template <>
struct ValueConversion<std::int64_t> {
    static Value to(std::int64_t v) { return Value(v); }
    static std::int64_t from(const Value& v) { return v.isNilOrNull() ? 0 : v.integerValue(); }
    static constexpr const char* name = "NSInteger";
};
template <>
struct ValueConversion<int> {
    static Value to(int v) { return Value(v); }
    static int from(const Value& v) { return v.isNilOrNull() ? 0 : static_cast<int>(v.integerValue()); }
    static constexpr const char* name = "int";
};
template <>
struct ValueConversion<Date> {
    static Value to(Date v) { return Value(v); }
    static Date from(const Value& v) { return v.isDate() ? v.date() : Date{}; }
    static constexpr const char* name = "NSDate";
};
template <class T>
struct ValueConversion<std::shared_ptr<T>> {
    static Value to(const std::shared_ptr<T>& v) { return v ? Value(std::static_pointer_cast<Object>(v)) : Value(); }
    static std::shared_ptr<T> from(const Value& v) { return v.objectAs<T>(); }
    static constexpr const char* name = "object";
};

// Fills in a class at registration. T is the C++ class being registered.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(Class& c) : class_(c) {}

    // Protocols this class declares itself.
    ClassBuilder& protocols(std::vector<std::string> names);
    // A factory creating an instance (defaults to std::make_shared<T>() when T
    // is default-constructible and not abstract).
    ClassBuilder& factory(Class::Factory f) {
        class_.factory_ = std::move(f);
        return *this;
    }
    ClassBuilder& noFactory() {
        class_.factory_ = nullptr;
        return *this;
    }
    ClassBuilder& classFunction(std::string name, Class::ClassFunction f) {
        class_.classFunctions_[std::move(name)] = std::move(f);
        return *this;
    }
    // A property read through a const getter and written through a setter.
    template <class R, class A>
    ClassBuilder& property(std::string name, R (T::*getter)() const, void (T::*setter)(A)) {
        using V = std::decay_t<R>;
        Class::Property p;
        p.name = std::move(name);
        p.typeName = ValueConversion<V>::name;
        p.getter = [getter](const Object& o) { return ValueConversion<V>::to((static_cast<const T&>(o).*getter)()); };
        p.setter = [setter](Object& o, const Value& v) {
            (static_cast<T&>(o).*setter)(ValueConversion<std::decay_t<A>>::from(v));
        };
        class_.properties_.push_back(std::move(p));
        return *this;
    }
    template <class R>
    ClassBuilder& property(std::string name, R (T::*getter)() const) {
        using V = std::decay_t<R>;
        Class::Property p;
        p.name = std::move(name);
        p.typeName = ValueConversion<V>::name;
        p.getter = [getter](const Object& o) { return ValueConversion<V>::to((static_cast<const T&>(o).*getter)()); };
        class_.properties_.push_back(std::move(p));
        return *this;
    }
    // A property given by plain functions (for computed or dynamic values).
    ClassBuilder& property(std::string name, std::string typeName, Class::Getter g, Class::Setter s = nullptr) {
        class_.properties_.push_back(Class::Property{std::move(name), std::move(typeName), std::move(g), std::move(s)});
        return *this;
    }
    // Declares that `key` changes whenever one of `keyPaths` changes.
    ClassBuilder& keyPathsAffecting(std::string key, std::vector<std::string> keyPaths) {
        class_.affecting_[std::move(key)] = std::move(keyPaths);
        return *this;
    }
    Class& cls() { return class_; }

private:
    Class& class_;
};

void setClassProtocols(Class& c, std::vector<std::string> names);

template <class T>
ClassBuilder<T>& ClassBuilder<T>::protocols(std::vector<std::string> names) {
    setClassProtocols(class_, std::move(names));
    return *this;
}

namespace detail {
template <class T>
Class::Factory defaultFactory() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); };
    } else {
        return nullptr;
    }
}
}  // namespace detail

}  // namespace core

// Inside a class body: declares the class-object accessors.
#define CORE_OBJECT(ClassName)                                                  \
public:                                                                         \
    static const ::core::Class& staticClass();                                  \
    const ::core::Class& objectClass() const override { return staticClass(); } \
                                                                                \
private:

// The registration's variable is named by a counter, not the line, so that two
// sources compiled as one (a unity batch) never give two variables one name.
#define CORE_CLASS_REGISTRATION_CONCAT(a, b) a##b
#define CORE_CLASS_REGISTRATION_NAME(counter) CORE_CLASS_REGISTRATION_CONCAT(kestrel_class_registration_, counter)

// In the class's source file: registers the class. A qualified name
// (store::ManagedObject) registers under that qualified name. `Setup` is a callable
// taking core::ClassBuilder<ClassName>&, or omitted.
#define CORE_DEFINE_CLASS(ClassName, BaseName, ...)                                                           \
    const ::core::Class& ClassName::staticClass() {                                                           \
        static ::core::Class& cls = []() -> ::core::Class& {                                                  \
            ::core::Class& kestrel_cls_ = ::core::Class::registerClass(#ClassName, &BaseName::staticClass()); \
            ::core::ClassBuilder<ClassName> kestrel_builder_(kestrel_cls_);                                   \
            kestrel_builder_.factory(::core::detail::defaultFactory<ClassName>());                            \
            __VA_OPT__((__VA_ARGS__)(kestrel_builder_);)                                                      \
            return kestrel_cls_;                                                                              \
        }();                                                                                                  \
        return cls;                                                                                           \
    }                                                                                                         \
    [[maybe_unused]] static const ::core::Class& CORE_CLASS_REGISTRATION_NAME(__COUNTER__) = ClassName::staticClass();
