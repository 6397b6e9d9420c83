#pragma once
// KRMenuItemCellController: one row of the side menu (KRMenuTableViewCell
// from the interface file "KRMenuItemCellController"): the item's title in
// the menu's colours, and a tick while the row is the radio the player
// plays (showTick).

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"

class KRRadio;

// The menu's row: the title turns white while the row is selected.
class KRMenuTableViewCell : public ui::TableViewCell {
    CORE_OBJECT(KRMenuTableViewCell)
public:
    using ui::TableViewCell::TableViewCell;
    void setSelected(bool selected, bool animated) override;
    core::Ref<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = label; }

private:
    core::WeakRef<ui::Label> titleLabel_;
};

class KRMenuItemCellController : public DODCellController {
    CORE_OBJECT(KRMenuItemCellController)
public:
    ~KRMenuItemCellController() override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    const core::Ref<HSObjectController>& objectController();
    const core::Ref<KRRadio>& selectedRadio() const { return selectedRadio_; }
    void setSelectedRadio(core::Ref<KRRadio> radio);
    // Whether the row's object is the radio the player plays.
    bool showTick() const;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

private:
    void update();

    core::Ref<HSObjectController> objectController_;
    core::Ref<KRRadio> selectedRadio_;
    bool observing_ = false;
};
