#pragma once
// KRShowCellController: one row of the shows list, the table kit's cell
// controller for KRShow: the show's picture (320 points wide, ratio 213)
// behind its name in capitals. The row comes from the interface file
// "KRShowCellController"; its views are bound to the object controller,
// whose content is the row's show. A reused row drops its picture at once.

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/nib/Outlet.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/text/Label.h"

class RIRemoteController;
namespace ui {
class Label;
}

class KRShowCellController : public DODCellController {
    UI_OBJECT(KRShowCellController)
public:
    ~KRShowCellController() override;

    UI_OUTLET(ui::Label, nameLabel)
    UI_OUTLET(RIRemoteController, remoteImageController)
    // Made on first use; its content is the row's show.
    const core::Ref<HSObjectController>& objectController();

    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

private:
    core::Ref<HSObjectController> objectController_;
    bool bound_ = false;
};
