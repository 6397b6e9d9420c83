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

class KRTrackCellController : public DODCellController {
    CORE_OBJECT(KRTrackCellController)
public:
    ~KRTrackCellController() override;

    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    // Its content is the row's track.
    const core::Ref<HSObjectController>& objectController();

    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }
    core::Ref<ui::Label> artistLabel() const { return artistLabel_; }
    void setArtistLabel(core::Ref<ui::Label> label) { artistLabel_ = std::move(label); }
    core::Ref<ui::Label> playedTime() const { return playedTime_; }
    void setPlayedTime(core::Ref<ui::Label> label) { playedTime_ = std::move(label); }
    core::Ref<RIRemoteController> remoteImageController() const { return remoteImageController_; }
    void setRemoteImageController(core::Ref<RIRemoteController> c) { remoteImageController_ = std::move(c); }

private:
    core::Ref<HSObjectController> objectController_;
    core::Ref<ui::Label> titleLabel_;
    core::Ref<ui::Label> artistLabel_;
    core::Ref<ui::Label> playedTime_;
    core::Ref<RIRemoteController> remoteImageController_;
    bool bound_ = false;
};
