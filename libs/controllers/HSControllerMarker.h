#pragma once
// HSControllerMarker: a marker object that keeps the name it was made with.
// The selection markers the controllers answer are plain texts (see
// HSBindingOptions.h); this class is kept for code that wants a marker of
// its own.

#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class HSControllerMarker : public core::Object {
    CORE_OBJECT(HSControllerMarker)

public:
    explicit HSControllerMarker(std::string name = {}) : name_(std::move(name)) {}
    static core::Ref<HSControllerMarker> initWithString(std::string name) {
        return std::make_shared<HSControllerMarker>(std::move(name));
    }
    const std::string& name() const noexcept { return name_; }
    std::string description() const override { return name_; }

private:
    std::string name_;
};
