#pragma once
// An object that the base cell controller can show without a subclass: a
// title, and optionally a subtitle and an image.
#include <optional>
#include <string>

#include "platform/gfx/Image.h"

class DODMagicCellContent {
public:
    virtual ~DODMagicCellContent() = default;
    virtual std::string cellTitle() const = 0;
    virtual std::optional<std::string> cellSubtitle() const { return std::nullopt; }
    // Null when the object has no image to give.
    virtual std::optional<gfx::ImagePtr> cellImage() const { return std::nullopt; }
};
