#pragma once
// RUDResource: a neutral record that a decoder makes from an answer: a model
// name (which selects the mapper worker), an identifier, and fields (strings,
// numbers, the null marker, dictionaries, arrays and nested resources).
// Resources made on a background queue are handed over whole and not changed
// afterwards.

#include <mutex>
#include <utility>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class RUDResource : public core::Object {
    CORE_OBJECT(RUDResource)
public:
    RUDResource() = default;
    // A resource made whole at once, by a decoder that hands its parts over:
    // `fields` is a dictionary value (the answer's own, moved in), or nil for
    // none.
    RUDResource(core::Value modelName, core::Value identifier, core::Value fields)
        : modelName_(std::move(modelName)), identifier_(std::move(identifier)), fields_(std::move(fields)) {}

    core::Value modelName() const;  // a string, or nil
    void setModelName(core::Value name);
    core::Value identifier() const;  // a number or a string, or nil
    void setIdentifier(core::Value identifier);
    // Read in place: a resource is not changed once handed over, so readers
    // on other threads need no copy.
    const core::Dictionary& fields() const;
    void setFields(core::Dictionary fields);
    // Hands the fields over, as the dictionary value they live in, and leaves
    // the resource without any: for the one reader that holds the resource
    // alone (a mapper puts the answer's fields into its record as they are;
    // RUDMapperWorker::takeFields). Nil when the resource has no fields.
    core::Value takeFields();

    std::string description() const override;

private:
    mutable std::mutex mutex_;
    core::Value modelName_;
    core::Value identifier_;
    // The fields live in a dictionary value of their own (nil for none), so
    // that the decoder hands over the answer's dictionary and a mapper hands
    // it on into its record, without a new dictionary at either step.
    core::Value fields_;
};
