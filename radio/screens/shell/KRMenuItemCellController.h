#pragma once
// KRMenuItemCellController: one row of the side menu (KRMenuTableViewCell
// from the interface file "KRMenuItemCellController"): the item's title in
// the menu's colours, and a tick while the row is the radio the player
// plays (showTick). The menu that makes the row hands it the radio player
// controller whose radio it ticks, before its cell loads; a row handed none
// ticks nothing.

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODCellController.h"
#include "radio/screens/shell/KRMenuTableViewCell.h"

class KRRadio;
class KRRadioPlayerController;

class KRMenuItemCellController : public DODCellController {
    CORE_OBJECT(KRMenuItemCellController)
public:
    ~KRMenuItemCellController() override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    // Before the cell loads (the menu's section hands it to each row made).
    void setRadioPlayerController(core::Ref<KRRadioPlayerController> controller);

    const core::Ref<KRRadio>& selectedRadio() const { return selectedRadio_; }
    void setSelectedRadio(core::Ref<KRRadio> radio);
    // Whether the row's object is the radio the player plays.
    bool showTick() const;

    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

private:
    void update();

    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<KRRadio> selectedRadio_;
    bool observing_ = false;
};
