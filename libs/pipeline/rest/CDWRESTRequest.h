#pragma once
// CDWRESTRequest: the REST mapper stage's input: an operation on an object
// (read, update, create, delete) or on an entity (list), and the host URL
// that the operation's path template is resolved against.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"

// The REST operations, with the HTTP method each is sent with.
enum CDWRESTOperation : std::int32_t {
    CDWRESTOperationRead = 0,    // "GET"
    CDWRESTOperationUpdate = 1,  // "PUT", with the object's form fields
    CDWRESTOperationCreate = 2,  // "POST", with the object's form fields
    CDWRESTOperationDelete = 3,  // "DELETE", a form request without fields
    CDWRESTOperationList = 4,    // "GET"
};

class CDWRESTRequest : public core::Object {
    CORE_OBJECT(CDWRESTRequest)
public:
    // The object operated on; for a list, an optional object that fills the path template.
    const core::Value& object() const noexcept { return object_; }
    void setObject(core::Value object) { object_ = std::move(object); }
    // The entity; none for the operations on an object (the object's class names it then).
    const std::optional<std::string>& entityName() const noexcept { return entityName_; }
    void setEntityName(std::optional<std::string> name) { entityName_ = std::move(name); }
    CDWRESTOperation operation() const noexcept { return operation_; }
    void setOperation(CDWRESTOperation operation) { operation_ = operation; }
    const core::URL& hostURL() const noexcept { return hostURL_; }
    void setHostURL(core::URL url) { hostURL_ = std::move(url); }

private:
    core::Value object_;
    std::optional<std::string> entityName_;
    CDWRESTOperation operation_ = CDWRESTOperationRead;
    core::URL hostURL_;
};
