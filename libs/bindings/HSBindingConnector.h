#pragma once
// HSBindingConnector: one binding of one object (the source, as a rule a
// view) to a key path of another (the target, as a rule a controller). The
// target's value travels to the source's bound key path at once and after
// every change that observation reports, through a transformer or a display
// pattern, with placeholders for nothing and for the selection markers; where
// the transformation can be reversed, changes of the source travel back.
//
// Neither end is retained. Connectors are kept in a process-wide registry by
// bound object and binding name (see HSBindings.h for the calls that bind).
// An entry never outlives its object: a connector whose source has gone stops
// observing and leaves the registry at the next change it hears or the next
// binding call, whichever comes first, and an object made later at the same
// address starts with no connectors.

#include <string>
#include <string_view>

#include "libs/bindings/ValueTransformer.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"

class HSBindingConnector : public core::Object {
    CORE_OBJECT(HSBindingConnector)

public:
    HSBindingConnector() = default;
    ~HSBindingConnector() override;

    // ---- registry ------------------------------------------------------------
    // The connector of `object` for `binding`; made and entered when `create`
    // is set and there is none. `object` must be owned through a core::Ref.
    static core::Ref<HSBindingConnector> connectorFor(core::Object& object, std::string_view binding, bool create);
    // Stops the binding of an object that is being destroyed (it unbinds from
    // its destructor) and drops its connector.
    static void unbindDestroyingObject(core::Object& object, std::string_view binding);
    // Stops and drops the connectors of objects that no longer exist.
    static void removeConnectorsOfDestroyedObjects();
    // The number of objects with connectors in the registry (for tests).
    static std::size_t registeredObjectCount();

    // ---- properties ------------------------------------------------------------
    core::Ref<core::Object> source() const { return source_.lock(); }
    core::Ref<core::Object> target() const { return target_.lock(); }
    const std::string& binding() const noexcept { return binding_; }
    const std::string& keyPath() const noexcept { return keyPath_; }
    const core::Dictionary& options() const noexcept { return options_; }
    const std::string& bindingPath() const noexcept { return bindingPath_; }
    void setBindingPath(std::string path) { bindingPath_ = std::move(path); }
    bool isObserving() const noexcept { return observing_; }

    // Sets both ends and the options; bind() then starts the binding.
    void setSource(core::Object& source, std::string binding);
    void setTarget(core::Object& target, std::string keyPath, core::Dictionary options);

    // Transfers once, then observes.
    void bind();
    // Stops observing and clears the target, key path and options.
    void unbind();
    void prepareForReuse() { unbind(); }

    void targetToSrc();
    void srcToTarget();
    void startObservingChanges();
    void stopObservingChanges();
    // The same, removing the source's observation through `source`, which
    // can no longer be locked while it is being destroyed.
    void stopObservingChanges(core::Object* source);

    core::Value transformedObject(const core::Value& value);
    core::Value reversedTransformedObject(const core::Value& value);
    // The transformer of the options, or the one named there (looked up once
    // and kept in the options); null for none.
    core::Ref<core::ValueTransformer> valueTransformer();
    bool isReverseBindingAllowed();
    core::Value displayPattern() const;
    // The pattern with each "${keyPath}" token replaced by the text form of
    // that key path of `object` (the empty text for no value).
    std::string evaluatedDisplayPattern(const std::string& pattern, const core::Value& object) const;

    core::Value noSelectionMarkerValue() const;
    core::Value multipleSelectionMarkerValue() const;
    core::Value notApplicableMarkerValue() const;
    core::Value nullPlaceholderBindingOption() const;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

private:
    // The null placeholder as a value to set: the null marker means nothing.
    core::Value nullPlaceholderValue() const;
    // The placeholder for a marker: the option, else the marker itself; the
    // null marker gives the null placeholder.
    core::Value markerPlaceholder(const char* option, const char* marker) const;
    // Called when the source has gone: stop, and leave the registry.
    void sourceWentAway();

    core::WeakRef<core::Object> source_;
    const core::Object* sourceAddress_ = nullptr;
    core::WeakRef<core::Object> target_;
    std::string binding_;
    std::string keyPath_;
    core::Dictionary options_;
    std::string bindingPath_;
    bool observing_ = false;
    bool observingSource_ = false;
    // Connectors are made, bound and told of changes on the main thread only.
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
