#pragma once
// A ready-made row: title, subtitle, image, a free tag, a handler run when
// the row is tapped, and the accessory (the disclosure indicator unless set).
#include <functional>

#include "libs/tablekit/DODMagicCellContent.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/ui/lists/TableViewCell.h"

class DODStaticCellDescription : public core::Object, public DODMagicCellContent {
    CORE_OBJECT(DODStaticCellDescription)

public:
    std::string title;
    std::string subtitle;
    gfx::ImagePtr image;
    unsigned long tag = 0;
    std::function<void()> selectedHandler;
    ui::TableViewCellAccessoryType accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;

    std::string cellTitle() const override { return title; }
    std::optional<std::string> cellSubtitle() const override { return subtitle; }
    std::optional<gfx::ImagePtr> cellImage() const override { return image; }
};
