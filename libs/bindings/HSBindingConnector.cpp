/*
 * Keeps one binding between a key path of a source object and a key path of a target object,
 * together with a process-wide registry of these connectors keyed by the source's address and the
 * binding name. connectorFor finds or makes a connector, and setTarget then bind start it. From
 * then on, observation of the target calls observeValueForKeyPath, which moves the value one way;
 * the source is also observed when the transformer can be reversed. targetToSrc maps selection
 * markers and nulls to placeholders and applies a transformer or display pattern, while
 * srcToTarget reverse-transforms and writes through dictionaries. Both ends are held weakly, and
 * connectors of destroyed sources are swept lazily before most registry calls.
 */
#include "libs/bindings/HSBindingConnector.h"

#include <cctype>
#include <map>
#include <unordered_map>
#include <vector>

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/ThreadChecker.h"

CORE_DEFINE_CLASS(HSBindingConnector, core::Object)

namespace {

// The observation context of every connector. Its address is the tag.
const char kHSBindingConnectorContext[] = "rez.azivizivuvuzav.HSBindingConnectorContext";

// The connectors of one bound object. The object is held weakly: the registry
// must neither keep it alive nor mistake a later object at the same address
// for it.
struct RegistryEntry {
    // Compared by control block in unbindDestroyingObject and locked by isGone; locking fails once
    // the object is being destroyed.
    core::WeakRef<core::Object> owner;
    // Keyed by binding name; std::less<> lets find take the string_view binding without building a
    // std::string.
    std::map<std::string, core::Ref<HSBindingConnector>, std::less<>> connectors;
};

// Bindings are made and transferred on the main thread only (checked), so
// the registry has no lock.
const core::ThreadChecker kRegistryThread{core::ThreadChecker::mainThread};

// Allocated once and never freed, so it stays usable from destructors that unbind during static
// destruction.
std::unordered_map<const core::Object*, RegistryEntry>& registry() {
    static auto* table = new std::unordered_map<const core::Object*, RegistryEntry>();
    return *table;
}

// An entry is gone when its owner can no longer be locked, or when it locks to an object at an
// address other than its key; either way its connectors are stale.
bool isGone(const RegistryEntry& entry, const core::Object* address) {
    auto owner = entry.owner.lock();
    return !owner || owner.get() != address;
}

}  // namespace

// ---- registry ------------------------------------------------------------------

core::Ref<HSBindingConnector> HSBindingConnector::connectorFor(core::Object& object, std::string_view binding,
                                                               bool create) {
    CORE_CHECK_THREAD(kRegistryThread);
    // weakRef() is expired both inside the destructor and for an object never owned through a
    // core::Ref, so neither can be found or registered here.
    if (object.weakRef().expired()) {
        // Only binding needs the reference; an object that is being destroyed
        // (or was never owned through one) has nothing to find.
        CORE_ASSERT(!create, "a bound object must be owned through a core::Ref");
        return nullptr;
    }
    // Sweeping first matters: an entry left by a destroyed object whose address this object now
    // reuses is erased here, so the find below cannot return the old object's connectors.
    removeConnectorsOfDestroyedObjects();
    auto& table = registry();
    auto it = table.find(&object);
    if (it == table.end()) {
        if (!create) return nullptr;
        // The entry keeps the object's weak reference, which later lets isGone and
        // unbindDestroyingObject tell this object from a later one at the same address.
        it = table.emplace(&object, RegistryEntry{object.weakRef(), {}}).first;
    }
    auto& connectors = it->second.connectors;
    if (auto c = connectors.find(binding); c != connectors.end()) return c->second;
    if (!create) return nullptr;
    // The new connector has only its source; the caller sets the target and binds it, as
    // HSBindings::bind does.
    auto connector = std::make_shared<HSBindingConnector>();
    connector->setSource(object, std::string(binding));
    connectors.emplace(std::string(binding), connector);
    return connector;
}

void HSBindingConnector::unbindDestroyingObject(core::Object& object, std::string_view binding) {
    auto& table = registry();
    auto it = table.find(&object);
    if (it == table.end()) return;
    // An entry left by an earlier object at the same address is not this
    // object's: it is merely dropped.
    core::WeakRef<core::Object> self = object.weakRef();
    // Neither weak reference orders before the other only when both share one control block,
    // meaning the entry was made for this very object; otherwise the entry is stale and the sweep
    // removes it.
    if (it->second.owner.owner_before(self) || self.owner_before(it->second.owner)) {
        removeConnectorsOfDestroyedObjects();
        return;
    }
    auto& connectors = it->second.connectors;
    auto c = connectors.find(binding);
    if (c == connectors.end()) return;
    // Held in a local so that erasing the map entry, which may hold the last strong reference,
    // does not destroy the connector before the calls below.
    core::Ref<HSBindingConnector> connector = c->second;
    connectors.erase(c);
    // The entry goes with its last connector, so an object without bindings takes no room in the
    // registry.
    if (connectors.empty()) table.erase(it);
    // The object is passed in because source_ can no longer be locked during destruction; without
    // it the source's observation would stay in place.
    connector->stopObservingChanges(&object);
    connector->target_.reset();
    connector->keyPath_.clear();
    connector->options_.clear();
}

void HSBindingConnector::removeConnectorsOfDestroyedObjects() {
    CORE_CHECK_THREAD(kRegistryThread);
    // Connectors are collected here before their entries are erased, which keeps them alive until
    // they have stopped observing.
    std::vector<core::Ref<HSBindingConnector>> dropped;
    auto& table = registry();
    for (auto it = table.begin(); it != table.end();) {
        if (isGone(it->second, it->first)) {
            for (auto& [name, connector] : it->second.connectors) dropped.push_back(connector);
            it = table.erase(it);
        } else {
            ++it;
        }
    }
    // Stopped after the table is settled: stopping removes observations, which
    // must not run while the table is being walked.
    for (auto& connector : dropped) connector->stopObservingChanges();
}

// Sweeps first, so the count covers only objects that still exist.
std::size_t HSBindingConnector::registeredObjectCount() {
    removeConnectorsOfDestroyedObjects();
    return registry().size();
}

// Stops observing and clears the target; the sweep then removes this connector's entry, because
// its source can no longer be locked.
void HSBindingConnector::sourceWentAway() {
    stopObservingChanges();
    target_.reset();
    removeConnectorsOfDestroyedObjects();
}

// Removes any remaining observations; the source's observation is removed only if the source can
// still be locked.
HSBindingConnector::~HSBindingConnector() { stopObservingChanges(); }

// ---- binding ---------------------------------------------------------------------

void HSBindingConnector::setSource(core::Object& source, std::string binding) {
    CORE_CHECK_THREAD(threadChecker_);
    source_ = source.weakRef();
    sourceAddress_ = &source;
    binding_ = std::move(binding);
}

void HSBindingConnector::setTarget(core::Object& target, std::string keyPath, core::Dictionary options) {
    CORE_CHECK_THREAD(threadChecker_);
    // Only the ends and options are replaced; an observation of the old target is not removed
    // here, which is why HSBindings::bind calls unbind first.
    target_ = target.weakRef();
    keyPath_ = std::move(keyPath);
    options_ = std::move(options);
}

void HSBindingConnector::bind() {
    CORE_CHECK_THREAD(threadChecker_);
    // The first transfer runs while observing_ is still false, so targetToSrc does not restart
    // observation itself; startObservingChanges then begins it once.
    targetToSrc();
    startObservingChanges();
}

void HSBindingConnector::unbind() {
    CORE_CHECK_THREAD(threadChecker_);
    stopObservingChanges();
    // The target is cleared only after stopping, because stopObservingChanges needs the target to
    // remove its observation.
    target_.reset();
    keyPath_.clear();
    options_.clear();
}

void HSBindingConnector::startObservingChanges() {
    CORE_CHECK_THREAD(threadChecker_);
    // Guarded so the observations are never added twice; each add is matched by one remove in
    // stopObservingChanges.
    if (observing_) return;
    auto target = target_.lock();
    auto source = source_.lock();
    // With either end gone nothing is observed and observing_ stays false.
    if (!target || !source) return;
    target->addObserver(*this, keyPath_, core::ObservingOptionNone, kHSBindingConnectorContext);
    // The source is observed only when values can travel back; observingSource_ records this, so
    // stopping removes exactly what was added.
    if (isReverseBindingAllowed()) {
        source->addObserver(*this, binding_, core::ObservingOptionNone, kHSBindingConnectorContext);
        observingSource_ = true;
    }
    observing_ = true;
}

void HSBindingConnector::stopObservingChanges() {
    CORE_CHECK_THREAD(threadChecker_);
    // When the source has gone, null is passed and only the target's observation is removed.
    auto source = source_.lock();
    stopObservingChanges(source.get());
}

void HSBindingConnector::stopObservingChanges(core::Object* source) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!observing_) return;
    observing_ = false;
    // An end that has gone took its observations with it.
    if (auto target = target_.lock()) target->removeObserver(*this, keyPath_, kHSBindingConnectorContext);
    if (observingSource_) {
        observingSource_ = false;
        if (source) source->removeObserver(*this, binding_, kHSBindingConnectorContext);
    }
}

void HSBindingConnector::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                const core::Change& change, core::ObservationContext context) {
    CORE_CHECK_THREAD(threadChecker_);
    // Observations with another context belong to the base class and are passed up unchanged; the
    // context is compared by address.
    if (context != kHSBindingConnectorContext) {
        core::Object::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    // Leaving the registry may drop the last strong reference to this connector.
    auto self = std::static_pointer_cast<HSBindingConnector>(shared_from_this());
    auto source = source_.lock();
    // A source that has gone makes the connector stop and leave the registry, whichever end
    // reported the change.
    if (!source) {
        sourceWentAway();
        return;
    }
    auto target = target_.lock();
    // The change is matched by object and key path: a target change moves the target's value to
    // the source, and a source change moves the source's value back.
    if (target && &object == target.get() && keyPath == keyPath_) {
        targetToSrc();
    } else if (&object == source.get() && keyPath == binding_) {
        srcToTarget();
    }
}

// ---- transfers -------------------------------------------------------------------

core::Value HSBindingConnector::nullPlaceholderValue() const {
    // A placeholder set to the null marker becomes the no-value core::Value(); any other option
    // value is returned as read.
    core::Value placeholder = options_.get(HSNullPlaceholderBindingOption);
    return placeholder.isNull() ? core::Value() : placeholder;
}

core::Value HSBindingConnector::markerPlaceholder(const char* option, const char* marker) const {
    // For HSNoSelectionMarker with no option the result is the marker text itself; with the option
    // set to a text it is that text; with the option set to the null marker it is the null
    // placeholder.
    core::Value value = options_.contains(option) ? options_.get(option) : core::Value(marker);
    return value.isNull() ? nullPlaceholderValue() : value;
}

void HSBindingConnector::targetToSrc() {
    CORE_CHECK_THREAD(threadChecker_);
    auto source = source_.lock();
    auto target = target_.lock();
    if (!source || !target) return;

    core::Value value = target->valueForKeyPath(keyPath_);
    core::Value result;
    // Markers are matched by text equality, so any target value equal to a marker's text takes
    // this path.
    if (value == core::Value(HSNoSelectionMarker)) {
        result = markerPlaceholder(HSNoSelectionPlaceholderBindingOption, HSNoSelectionMarker);
    } else if (value == core::Value(HSMultipleValuesMarker)) {
        result = markerPlaceholder(HSMultipleValuesPlaceholderBindingOption, HSMultipleValuesMarker);
    } else if (value == core::Value(HSNotApplicableMarker)) {
        core::Value placeholder = options_.get(HSNotApplicablePlaceholderBindingOption);
        // Unlike the other two markers this one has no fallback to the marker text, so the option
        // must be given.
        CORE_ASSERT(!placeholder.isNil(), "please give me a default value for HSNotApplicableMarker");
        result = placeholder.isNull() ? nullPlaceholderValue() : placeholder;
    } else if (value.isNilOrNull() && options_.contains(HSNullPlaceholderBindingOption)) {
        // The null marker counts as no value here: a selection proxy reads it
        // for a selected object without a value, and a view should then show
        // the placeholder, not the marker's text.
        result = nullPlaceholderValue();
    } else {
        // Ordinary values go through the transformer, else the display pattern, else pass
        // unchanged; see transformedObject.
        result = transformedObject(value);
    }

    // Observation is paused around the write, so that setting an observed source does not report
    // back and run srcToTarget with the value just written; it resumes only if it was running.
    bool wasObserving = observing_;
    stopObservingChanges();
    source->setValueForKeyPath(result, binding_);
    if (wasObserving) startObservingChanges();
}

void HSBindingConnector::srcToTarget() {
    CORE_CHECK_THREAD(threadChecker_);
    auto source = source_.lock();
    auto target = target_.lock();
    if (!source || !target) return;
    // From observeValueForKeyPath this is reached only for a source change, and the source is
    // observed only when reversal is allowed, which the assert in reversedTransformedObject
    // expects.
    core::Value value = reversedTransformedObject(source->valueForKeyPath(binding_));
    bool wasObserving = observing_;
    // Paused as in targetToSrc, so the write to the target does not return as a target change.
    stopObservingChanges();
    // Written through dictionaries on the path, so that an edit of a
    // dictionary content reaches the controller that holds it.
    HSBindings::setValueAtKeyPath(*target, value, keyPath_);
    if (wasObserving) startObservingChanges();
}

// ---- transformation ----------------------------------------------------------------

core::Ref<core::ValueTransformer> HSBindingConnector::valueTransformer() {
    if (auto transformer = options_.get(HSValueTransformerBindingOption).objectAs<core::ValueTransformer>())
        return transformer;
    const core::Value& name = options_.get(HSValueTransformerNameBindingOption);
    if (!name.isString()) return nullptr;
    auto transformer = core::ValueTransformer::valueTransformerForName(name.string());
    // The found transformer is stored under the object option, so later calls take the first
    // branch, and infoForBinding's options include it.
    if (transformer) options_.set(core::Value(HSValueTransformerBindingOption), core::Value(transformer));
    return transformer;
}

bool HSBindingConnector::isReverseBindingAllowed() {
    auto transformer = valueTransformer();
    // Without a transformer, values pass unchanged both ways, so reversal is allowed.
    return !transformer || transformer->allowsReverseTransformation();
}

core::Value HSBindingConnector::displayPattern() const { return options_.get(HSDisplayPatternBindingOption); }

core::Value HSBindingConnector::transformedObject(const core::Value& value) {
    // A transformer takes precedence; the display pattern is used only when there is no
    // transformer and the pattern option is a text.
    if (auto transformer = valueTransformer()) return transformer->transformedValue(value);
    core::Value pattern = displayPattern();
    if (pattern.isString()) return core::Value(evaluatedDisplayPattern(pattern.string(), value));
    return value;
}

core::Value HSBindingConnector::reversedTransformedObject(const core::Value& value) {
    CORE_ASSERT(isReverseBindingAllowed(), "try to reverse value. Not allowed");
    if (auto transformer = valueTransformer()) return transformer->reverseTransformedValue(value);
    return value;
}

namespace {

bool isKeyPathCharacter(char c) {
    // Cast to unsigned char because std::isalnum is undefined for negative char values.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '_' || c == '.';
}

// The key paths of the pattern, in order: every "{keyPath}" where the key
// path is made of letters, digits, "@", "_" and ".", as the regular
// expression "\{([@A-Za-z0-9_\.]+)\}" finds them.
std::vector<std::string> patternKeyPaths(const std::string& pattern) {
    std::vector<std::string> keyPaths;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '{') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < pattern.size() && isKeyPathCharacter(pattern[end])) ++end;
        // A key path needs at least one character and a closing brace: for "a {x.y} {}{b}" the
        // scan yields "x.y" and "b", and "{}" is skipped.
        if (end > i + 1 && end < pattern.size() && pattern[end] == '}') {
            keyPaths.push_back(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // After a failed match the scan resumes one character on, so in "{a{b}" the inner
            // "{b}" is still found.
            ++i;
        }
    }
    return keyPaths;
}

}  // namespace

std::string HSBindingConnector::evaluatedDisplayPattern(const std::string& pattern, const core::Value& object) const {
    std::string result = pattern;
    // Key paths are found as "{keyPath}", but the token replaced is "${keyPath}": for "Title:
    // ${title}" the scan skips "$", finds "title", and "${title}" is replaced by the title's text.
    for (const std::string& keyPath : patternKeyPaths(pattern)) {
        // A key path the object does not define reads as no value and so becomes the empty text.
        core::Value value = core::valueForKeyPathIfDefined(object, keyPath).value_or(core::Value());
        if (value.isNull() && options_.contains(HSNullPlaceholderBindingOption)) value = nullPlaceholderValue();
        std::string text = value.isNil() ? std::string() : value.description();
        std::string token = "${" + keyPath + "}";
        // The search resumes after the inserted text, so text that itself contains the token is
        // not replaced again and the loop ends.
        for (std::size_t at = result.find(token); at != std::string::npos; at = result.find(token, at + text.size()))
            result.replace(at, token.size(), text);
    }
    return result;
}

core::Value HSBindingConnector::noSelectionMarkerValue() const {
    return options_.get(HSNoSelectionPlaceholderBindingOption);
}
core::Value HSBindingConnector::multipleSelectionMarkerValue() const {
    return options_.get(HSMultipleValuesPlaceholderBindingOption);
}
core::Value HSBindingConnector::notApplicableMarkerValue() const {
    return options_.get(HSNotApplicablePlaceholderBindingOption);
}
core::Value HSBindingConnector::nullPlaceholderBindingOption() const {
    return options_.get(HSNullPlaceholderBindingOption);
}
