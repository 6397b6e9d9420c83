/*
 * The first pipeline stage. It maps a CDWRESTRequest to a URL request. The entity name comes from
 * the request or the object's class. It selects the registry's path template and fills it in one
 * pass with escaped values. It resolves the template against the host URL. It builds a form
 * request, with transformer fields for update and create. It sets the HTTP method. The result, or
 * the missing-value error, continues the run asynchronously on the main queue.
 */
#include "libs/pipeline/rest/CDWRESTMapper.h"

#include "libs/bindings/ValueTransformer.h"
#include "libs/pipeline/core/RUDPipelineObject.h"
#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"
#include "libs/pipeline/rest/CDWRESTMapperRegistry.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/DispatchQueue.h"

CORE_DEFINE_CLASS(CDWRESTMapper, RUDPipelineStage)

namespace {

// Any other character ends the key-path scan, so "${a-b}" is not a placeholder and is copied
// literally.
bool isKeyPathCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// The value as one path segment's worth of text: everything but letters,
// digits and - _ ! ~ * ' ( ) $ escaped, and dots too, so that no value,
// alone or beside another, forms a "." or ".." segment.
std::string escapedSegmentText(const std::string& text) {
    std::string escaped = stringByAddingAllPercentEscapesUsingEncoding(text);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        // Example: "1.2" becomes "1%2E2" and ".." becomes "%2E%2E", so neither can act as a dot
        // segment after resolution.
        if (c == '.')
            out += "%2E";
        else
            out += c;
    }
    return out;
}

// The key path is also put in the user info, so callers can tell which value was missing without
// parsing the description.
core::ErrorPtr missingValue(const std::string& keyPath) {
    return core::Error::make(CDWRESTMapperErrorDomain, CDWRESTMapperErrorMissingValue,
                             core::Dictionary{{core::Error::LocalizedDescriptionKey,
                                               "the object has no value at " + keyPath + " for the URL path"},
                                              {CDWRESTMapperKeyPathErrorKey, keyPath}});
}

}  // namespace

std::string CDWRESTMapper::httpVerbForRESTOperation(CDWRESTOperation operation) {
    // The table is indexed by the operation's numeric value, so its order must follow the
    // enumeration's.
    static const char* const kVerbs[] = {"GET", "PUT", "POST", "DELETE", "GET"};
    CORE_ASSERT(operation >= 0 && operation <= CDWRESTOperationList, "unknown REST operation %d", int(operation));
    return kVerbs[operation];
}

std::optional<std::string> CDWRESTMapper::replacedURLString(std::string_view urlTemplate, const core::Value& object,
                                                            core::ErrorPtr* error) {
    // One pass over the template: a value's text is never read again as
    // template text.
    std::string out;
    out.reserve(urlTemplate.size());
    std::size_t i = 0;
    while (i < urlTemplate.size()) {
        // Trace: for "/stations/${uuid}/" with uuid "ab/c", the scan stops at '}' and emits
        // "/stations/ab%2Fc/".
        if (urlTemplate[i] == '$' && i + 1 < urlTemplate.size() && urlTemplate[i + 1] == '{') {
            std::size_t end = i + 2;
            while (end < urlTemplate.size() && isKeyPathCharacter(urlTemplate[end])) ++end;
            // Needs at least one key-path character and a closing brace. Otherwise only the '$' is
            // copied here, and the rest of the text is copied character by character on later
            // passes.
            if (end > i + 2 && end < urlTemplate.size() && urlTemplate[end] == '}') {
                std::string keyPath(urlTemplate.substr(i + 2, end - i - 2));
                core::Value value = core::valueForKeyPath(object, keyPath);
                // Nil, the null marker and a value whose description is empty all count as
                // missing.
                std::string text = value.isNilOrNull() ? std::string() : value.description();
                if (text.empty()) {
                    if (error) *error = missingValue(keyPath);
                    return std::nullopt;
                }
                out += escapedSegmentText(text);
                // Scanning resumes after '}' in the template, never inside the inserted text.
                i = end + 1;
                continue;
            }
        }
        out += urlTemplate[i++];
    }
    return out;
}

core::Ref<net::URLRequest> CDWRESTMapper::urlRequestForRESTRequest(const CDWRESTRequest& request,
                                                                   core::ErrorPtr* error) {
    CDWRESTOperation operation = request.operation();
    std::optional<std::string> entityName = request.entityName();
    // List requests must carry an entity name; the others fall back to the object's class function
    // "entityName" when it returns a string.
    if (!entityName && operation != CDWRESTOperationList) {
        auto object = request.object().isObject() ? request.object().object() : nullptr;
        if (object && object->objectClass().answersClassFunction("entityName")) {
            core::Value name = object->objectClass().callClassFunction("entityName");
            if (name.isString()) entityName = name.string();
        }
    }
    CORE_ASSERT(entityName, "unable to find entity name for %s", request.description().c_str());

    auto registry = CDWRESTMapperRegistry::sharedRegistry();
    std::optional<std::string> urlTemplate = registry->urlPathForEntityNamed(*entityName, operation);
    CORE_ASSERT(urlTemplate, "unable to find a matching url path for %s", request.description().c_str());

    std::optional<std::string> path = replacedURLString(*urlTemplate, request.object(), error);
    if (!path) return nullptr;
    // The filled path is parsed relative to the host URL. A template starting with "/" therefore
    // replaces the host URL's own path.
    std::optional<core::URL> url = core::URL::parse(*path, request.hostURL());
    CORE_ASSERT(url, "unable to make URL from host: %s and path: %s", request.hostURL().absoluteString().c_str(),
                path->c_str());

    core::Ref<net::URLRequest> urlRequest;
    if (operation == CDWRESTOperationUpdate || operation == CDWRESTOperationCreate ||
        operation == CDWRESTOperationDelete) {
        auto form = RUDMutablePOSTURLRequest::requestWithURL(*url);
        // A delete is a form request with no fields; update and create fill fields from the
        // registered transformer.
        if (operation != CDWRESTOperationDelete) {
            const core::Class* cls = registry->valueTransformClassForEntityNamed(*entityName, operation);
            CORE_ASSERT(cls, "failed to find a value tranformer for entity '%s' and rest operation '%d'",
                        entityName->c_str(), int(operation));
            // A new transformer is made for every request, from the class the registry names.
            auto transformer =
                cls->canInstantiate() ? std::dynamic_pointer_cast<core::ValueTransformer>(cls->instantiate()) : nullptr;
            CORE_ASSERT(transformer, "%s is not a value transformer", cls->name().c_str());
            core::Value fields = transformer->transformedValue(request.object());
            CORE_ASSERT(fields.isDictionary(), "the value transformer %s gave no dictionary of form fields",
                        cls->name().c_str());
            for (const auto& [name, value] : fields.dictionary()) {
                // A field without a value is not sent, and the null marker is
                // sent empty: their descriptions ("(null)", "<null>") would
                // reach the server as if they were the text of the field.
                if (value.isNil()) continue;
                // Field names are the descriptions of the dictionary's keys.
                form->setValueForHTTPFormField(value.isNull() ? std::string() : value.description(),
                                               name.description());
            }
        }
        urlRequest = form;
    } else {
        urlRequest = net::URLRequest::requestWithURL(*url);
    }
    urlRequest->setHTTPMethod(httpVerbForRESTOperation(operation));
    return urlRequest;
}

bool CDWRESTMapper::processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr*) {
    // The stage accepts only a CDWRESTRequest as input; anything else fails the assertion.
    core::Value input = run->currentInput();
    auto request = input.objectAs<CDWRESTRequest>();
    CORE_ASSERT(request, "unexpected type %s",
                input.isObject() ? input.object()->className().c_str() : input.typeName());
    core::ErrorPtr error;
    auto urlRequest = urlRequestForRESTRequest(*request, &error);
    // The error travels with the continuation rather than through the out-parameter. On failure
    // the run continues with a nil input and that error.
    core::DispatchQueue::main().async([run, urlRequest, error] {
        run->continueWithInput(urlRequest ? core::Value(urlRequest) : core::Value(), error);
    });
    return true;
}
