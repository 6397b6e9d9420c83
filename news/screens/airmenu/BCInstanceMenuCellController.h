#pragma once
// BCInstanceMenuCellController: makes and fills the instance rows of the kit's left
// menu (BCInstanceMenuTableViewCell, from the kit bundle's interface file of
// this name). The row's title is bound to its object's name, upper-cased;
// selected, it shows the ambient colour of the instance (the
// application's colour when there is none).

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/text/Label.h"

class BCInstanceMenuCellController : public DODCellController {
    CORE_OBJECT(BCInstanceMenuCellController)
public:
    ~BCInstanceMenuCellController() override;

    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    // Holds the row's object as its content.
    const core::Ref<HSObjectController>& objectController();

    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }
    core::Ref<ui::View> selectionIndicatorView() const { return selectionIndicatorView_; }
    void setSelectionIndicatorView(core::Ref<ui::View> view) { selectionIndicatorView_ = std::move(view); }

private:
    core::Ref<HSObjectController> objectController_;
    core::Ref<ui::Label> titleLabel_;
    core::Ref<ui::View> selectionIndicatorView_;
};
