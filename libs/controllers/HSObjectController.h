#pragma once
// HSObjectController: holds one content object to whose key paths views bind
// ("content.title"), with an editable flag, a way to make new content (an
// entity of a managed object context, or an object class) and a `selection`
// proxy. The base of the array controller and the remote object controller.
//
//   auto controller = std::make_shared<HSObjectController>();
//   controller->setContent(core::Value(track));
//   HSBindings::bind(*label, "text", *controller, "content.title");
//
// Main thread only. Misuse (editing a controller that is not editable, making
// an object with neither an entity nor an object class, a failed fetch:) is
// an assertion.

#include <optional>
#include <string>

#include "libs/controllers/HSControllerSelectionProxy.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/Predicate.h"

class HSObjectController : public core::Object {
    CORE_OBJECT(HSObjectController)

public:
    // The object class a new controller makes new content of.
    static constexpr const char* MutableDictionaryClass = "NSMutableDictionary";

    HSObjectController();
    ~HSObjectController() override;

    // ---- properties (observable through key-value coding) -----------------------
    const core::Value& content() const noexcept { return content_; }
    virtual void setContent(const core::Value& content);
    // `objectClass`, by name (objectClass() is the run-time class of every
    // object): the registered class that newObject() instantiates;
    // MutableDictionaryClass makes an empty dictionary; empty means none.
    const std::string& objectClassName() const noexcept { return objectClass_; }
    void setObjectClassName(std::string name);
    const core::Ref<store::ManagedObjectContext>& managedObjectContext() const noexcept { return context_; }
    void setManagedObjectContext(core::Ref<store::ManagedObjectContext> context);
    const std::string& entityName() const noexcept { return entityName_; }
    void setEntityName(std::string name);
    const store::PredicateRef& fetchPredicate() const noexcept { return fetchPredicate_; }
    void setFetchPredicate(store::PredicateRef predicate);
    bool isEditable() const noexcept { return editable_; }
    void setEditable(bool editable);
    const core::Ref<HSControllerSelectionProxy>& selection() const noexcept { return selection_; }

    // ---- selection and editing ----------------------------------------------------
    // The content in an array, or an empty array without content.
    virtual core::Array selectedObjects() const;
    // Sets `value` at `keyPath` of every selected object, as the selection
    // proxy does for an edit. A selected dictionary is a value: the edited
    // copy takes its place in the content.
    virtual void setValueForKeyPathOfSelectedObjects(const core::Value& value, std::string_view keyPath);
    bool canAdd() const;
    bool canRemove() const;
    // A new object: inserted into the context for entityName when both are
    // set, else an instance of objectClass.
    core::Value newObject();
    virtual void addObject(const core::Value& object);
    void add(core::Object* sender = nullptr);
    virtual void removeObject(const core::Value& object);
    void remove(core::Object* sender = nullptr);

    // ---- fetching ------------------------------------------------------------------
    // Hooks for the subclasses: the request fetch: runs, and the fetch itself.
    virtual std::optional<store::FetchRequest> defaultFetchRequest() const;
    virtual bool fetchWithRequest(const store::FetchRequest* request, bool merge, core::ErrorPtr* error);
    // fetchWithRequest with the default request; a failure is an assertion.
    void fetch(core::Object* sender = nullptr);

protected:
    // For subclasses that keep the content themselves: stores it and sends
    // the change notices of "content".
    void storeContent(core::Value content);
    // Stores it without notices, for a caller that sends its own (insertion, removal).
    void storeContentQuietly(core::Value content) { content_ = std::move(content); }
    // Runs `request`, or the default request, in the context: the objects, or
    // nullopt when there is no usable request or context or the fetch failed.
    std::optional<core::Array> executeFetch(const store::FetchRequest* request, core::ErrorPtr* error) const;

    // The controllers are confined to the main thread; every subclass checks
    // its public members with this one.
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};

private:
    core::Value content_;
    std::string objectClass_ = MutableDictionaryClass;
    core::Ref<store::ManagedObjectContext> context_;
    std::string entityName_;
    store::PredicateRef fetchPredicate_;
    bool editable_ = false;
    core::Ref<HSControllerSelectionProxy> selection_;
};
