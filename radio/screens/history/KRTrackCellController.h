#pragma once
// KRTrackCellController: one row of the track history: the track's cover,
// its title, artist and start time ("HH:mm", "-" without a date), the texts
// in capitals, all through bindings to the row's object controller. The
// cell is the main bundle's "KRTrackCellController" interface file; the
// table kit picks this controller for KRTrack objects.

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"

class KRTrackCellController : public DODCellController {
    UI_OBJECT(KRTrackCellController)
public:
    ~KRTrackCellController() override;

    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    // Its content is the row's track.
    const core::Ref<HSObjectController>& objectController();

    UI_OUTLET(ui::Label, titleLabel)
    UI_OUTLET(ui::Label, artistLabel)
    UI_OUTLET(ui::Label, playedTime)
    UI_OUTLET(RIRemoteController, remoteImageController)

private:
    core::Ref<HSObjectController> objectController_;
    bool bound_ = false;
};
