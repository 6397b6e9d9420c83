/*
 * Implements the single-content controller. The class block registers its observable properties so
 * bindings can read and set them, and every content change goes through storeContent so observers
 * of "content" hear it. Adding and removing need the editable flag: add makes new content through
 * newObject, and remove clears the content, deleting it from the managed object context when it is
 * a managed object. Fetching is left to subclasses: fetchWithRequest here always answers false,
 * and executeFetch runs a given or default request in the context for them. Each public setter
 * checks that it runs on the main thread.
 */
#include "libs/controllers/HSObjectController.h"

#include "libs/bindings/HSBindings.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"
#include "platform/store/ManagedObject.h"

CORE_DEFINE_CLASS(HSObjectController, core::Object, [](core::ClassBuilder<HSObjectController>& c) {
    // "content" goes through lambdas that call the virtual setContent, so a binding that sets the
    // content also reaches a subclass's override.
    c.property(
        "content", "id", [](const core::Object& o) { return static_cast<const HSObjectController&>(o).content(); },
        [](core::Object& o, const core::Value& v) { static_cast<HSObjectController&>(o).setContent(v); });
    c.property("objectClass", &HSObjectController::objectClassName, &HSObjectController::setObjectClassName);
    c.property("entityName", &HSObjectController::entityName, &HSObjectController::setEntityName);
    c.property("editable", &HSObjectController::isEditable, &HSObjectController::setEditable);
    c.property("managedObjectContext", &HSObjectController::managedObjectContext);
    c.property("selection", &HSObjectController::selection);
    c.property("selectedObjects", "NSArray", [](const core::Object& o) {
        return core::Value(static_cast<const HSObjectController&>(o).selectedObjects());
    });
    c.property("canAdd", &HSObjectController::canAdd);
    c.property("canRemove", &HSObjectController::canRemove);
    // canAdd and canRemove are computed rather than stored, so they are declared to depend on
    // these keys; an observer of canAdd is told of a change when any of the listed keys changes.
    c.keyPathsAffecting("canAdd", {"editable", "objectClass", "managedObjectContext", "entityName"});
    c.keyPathsAffecting("canRemove", {"editable", "selection"});
})

HSObjectController::HSObjectController() : selection_(HSControllerSelectionProxy::initWithController(this)) {}

HSObjectController::~HSObjectController() {
    // Someone may still hold the proxy; it must not reach a controller that has gone.
    selection_->setController(nullptr);
}

void HSObjectController::setContent(const core::Value& content) {
    CORE_CHECK_THREAD(threadChecker_);
    storeContent(content);
}

void HSObjectController::storeContent(core::Value content) { setProperty("content", content_, std::move(content)); }

void HSObjectController::setObjectClassName(std::string name) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("objectClass", objectClass_, std::move(name));
}

void HSObjectController::setManagedObjectContext(core::Ref<store::ManagedObjectContext> context) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("managedObjectContext", context_, std::move(context));
}

void HSObjectController::setEntityName(std::string name) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("entityName", entityName_, std::move(name));
}

void HSObjectController::setFetchPredicate(store::PredicateRef predicate) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("fetchPredicate", fetchPredicate_, std::move(predicate));
}

void HSObjectController::setEditable(bool editable) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("editable", editable_, editable);
}

core::Array HSObjectController::selectedObjects() const {
    if (content_.isNil()) return {};
    return core::Array{content_};
}

// The key path is set on a copy. Only a dictionary copy is stored back, with notices; for any
// other content the edited copy is dropped.
void HSObjectController::setValueForKeyPathOfSelectedObjects(const core::Value& value, std::string_view keyPath) {
    if (content_.isNil()) return;
    core::Value content = content_;
    HSBindings::setValueAtKeyPath(content, value, keyPath);
    if (content.isDictionary()) storeContent(std::move(content));
}

// A new controller starts with objectClass_ set to MutableDictionaryClass, so it can add once it
// is editable. With an empty class name, both a context and an entity name are needed: a context
// with no entity name gives false.
bool HSObjectController::canAdd() const {
    return editable_ && (!objectClass_.empty() || (context_ && !entityName_.empty()));
}

bool HSObjectController::canRemove() const { return editable_ && !selectedObjects().empty(); }

core::Value HSObjectController::newObject() {
    CORE_CHECK_THREAD(threadChecker_);
    // Context and entity win over the class name. MutableDictionaryClass is matched before the
    // class lookup, so that class needs no registration. An empty class name with no entity
    // reaches the assertion.
    if (context_ && !entityName_.empty()) return core::Value(context_->insertNewObject(entityName_));
    if (objectClass_ == MutableDictionaryClass) return core::Value(core::Dictionary());
    const core::Class* cls = objectClass_.empty() ? nullptr : core::Class::named(objectClass_);
    CORE_ASSERT(cls && cls->canInstantiate(), "should not go there");
    return core::Value(cls->instantiate());
}

void HSObjectController::addObject(const core::Value& object) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(editable_, "ObjectController should be editable");
    setContent(object);
}

void HSObjectController::add(core::Object*) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(editable_, "ObjectController should be editable");
    addObject(newObject());
}

void HSObjectController::removeObject(const core::Value& object) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(editable_, "ObjectController should be editable");
    // An object that is not the current content is ignored. Only a managed object is deleted from
    // the context; any other value is only cleared.
    if (content_.isNil() || !(object == content_)) return;
    if (context_) {
        if (auto managed = object.objectAs<store::ManagedObject>()) context_->deleteObject(managed);
    }
    setContent(core::Value());
}

void HSObjectController::remove(core::Object*) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_ASSERT(editable_, "ObjectController should be editable");
    // selectedObjects returns a new array, so the loop is not disturbed when removeObject clears
    // the content.
    for (const auto& object : selectedObjects()) removeObject(object);
}

std::optional<store::FetchRequest> HSObjectController::defaultFetchRequest() const { return std::nullopt; }

bool HSObjectController::fetchWithRequest(const store::FetchRequest*, bool, core::ErrorPtr*) {
    CORE_CHECK_THREAD(threadChecker_);
    return false;
}

void HSObjectController::fetch(core::Object*) {
    CORE_CHECK_THREAD(threadChecker_);
    core::ErrorPtr error;
    // A null request makes the subclass use its default request, with merge off.
    bool fetched = fetchWithRequest(nullptr, false, &error);
    CORE_ASSERT(fetched, "failed to fetch with error: %s", error ? error->localizedDescription().c_str() : "(null)");
}

std::optional<core::Array> HSObjectController::executeFetch(const store::FetchRequest* request,
                                                            core::ErrorPtr* error) const {
    // The fallback request must live in this scope because `request` points into it until the
    // fetch has run. A missing default request is checked before a missing context; either one
    // gives nullopt.
    std::optional<store::FetchRequest> fallback;
    if (!request) {
        fallback = defaultFetchRequest();
        if (!fallback) return std::nullopt;
        request = &*fallback;
    }
    if (!context_) return std::nullopt;
    auto objects = context_->executeFetchRequest(*request, error);
    if (!objects) return std::nullopt;
    core::Array out;
    out.reserve(objects->size());
    for (auto& object : *objects) out.emplace_back(std::move(object));
    return out;
}
