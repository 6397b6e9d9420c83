#pragma once
// CDWRESTMapper: the first stage of the REST client. Turns the run's
// CDWRESTRequest into a URL request: the entity's path template for the
// operation, filled from the object and resolved against the host URL; a
// form request (with the object's form fields for update and create) or a
// plain request; the operation's HTTP method.
//
// In a template "/stations/${uuid}/" each "${keyPath}" stands for the text of
// the object's value at that key path (letters, digits, "_" and "."). Every
// value is percent-escaped, dots included, so that a "/", "?", "#" or ".." in
// it stays inside its own path segment and cannot point the request at
// another resource. A key path without a value (nil, the null marker or an
// empty text) ends the run with CDWRESTMapperErrorMissingValue: a path with a
// hole in it would name another resource too ("/stations//" is the list).
//
// The form fields of an update or a create are the descriptions of the
// transformer's values; a nil value is left out and the null marker is sent
// as an empty field.
//
// Missing configuration (no entity name, no template, no transformer for an
// update or a create) and a template that makes no URL are programming
// errors: assertions.

#include <optional>
#include <string>
#include <string_view>

#include "libs/pipeline/core/RUDPipelineStage.h"
#include "libs/pipeline/rest/CDWRESTRequest.h"
#include "platform/net/URLRequest.h"

inline constexpr const char* CDWRESTMapperErrorDomain = "rez.azivizivuvuzav.CDWRESTMapperError";
inline constexpr long CDWRESTMapperErrorMissingValue = 1;
// User-info key of CDWRESTMapperErrorMissingValue: the key path without a value.
inline constexpr const char* CDWRESTMapperKeyPathErrorKey = "keyPath";

class CDWRESTMapper : public RUDPipelineStage {
    CORE_OBJECT(CDWRESTMapper)
public:
    // Builds the request, then continues the run with it on the main queue.
    bool processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr* error) override;

    // "GET", "PUT", "POST", "DELETE", "GET" for operations 0 to 4.
    static std::string httpVerbForRESTOperation(CDWRESTOperation operation);
    // The template with every "${keyPath}" replaced by the escaped text of the
    // object's value there; nullopt with the error when one has no value.
    static std::optional<std::string> replacedURLString(std::string_view urlTemplate, const core::Value& object,
                                                        core::ErrorPtr* error);
    // The URL request for a REST request; null with the error when a value is missing.
    static core::Ref<net::URLRequest> urlRequestForRESTRequest(const CDWRESTRequest& request, core::ErrorPtr* error);
};
