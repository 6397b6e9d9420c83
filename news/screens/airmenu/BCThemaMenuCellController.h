#pragma once
// BCThemaMenuCellController: makes and fills the thema rows of the kit's left
// menu (BCThemaMenuTableViewCell, from the kit bundle's interface file of
// this name). The row's title is bound to its object's name;
// selected, it shows the ambient colour of the thema's instance (the
// application's colour when there is none).

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/text/Label.h"

class BCThemaMenuCellController : public DODCellController {
    CORE_OBJECT(BCThemaMenuCellController)
public:
    ~BCThemaMenuCellController() override;

    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    // Holds the row's object as its content.
    const core::Ref<HSObjectController>& objectController();

    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }

private:
    core::Ref<HSObjectController> objectController_;
    core::Ref<ui::Label> titleLabel_;
};
