#pragma once
// One comment row: the author's login in the kit's bold face, the comment's
// text, the relative date of its publication and the author's picture in a
// circle (the placeholder while it loads or when there is none), with a
// light line under it. The cell is the kit bundle's "BCCommentCellController"
// interface file; every BCComment row of a table-kit table is drawn by it
// (preferedMappedObjects). The row's height follows the text
// (BCCommentArrayControllerSectionDescription).

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/text/Label.h"

class BCCommentCellController : public DODCellController {
    CORE_OBJECT(BCCommentCellController)
public:
    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    // Holds the row's comment as its content.
    const core::Ref<HSObjectController>& objectController();

    core::Ref<RIRemoteController> remoteImageController() const { return remoteImageController_; }
    void setRemoteImageController(core::Ref<RIRemoteController> controller) {
        remoteImageController_ = std::move(controller);
    }
    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }
    core::Ref<ui::Label> contentLabel() const { return contentLabel_; }
    void setContentLabel(core::Ref<ui::Label> label) { contentLabel_ = std::move(label); }
    core::Ref<ui::Label> dateLabel() const { return dateLabel_; }
    void setDateLabel(core::Ref<ui::Label> label) { dateLabel_ = std::move(label); }
    core::Ref<ui::View> separatorView() const { return separatorView_; }
    void setSeparatorView(core::Ref<ui::View> view) { separatorView_ = std::move(view); }

private:
    void showPlaceholder();

    core::Ref<HSObjectController> objectController_;
    core::Ref<RIRemoteController> remoteImageController_;
    core::Ref<ui::Label> titleLabel_;
    core::Ref<ui::Label> contentLabel_;
    core::Ref<ui::Label> dateLabel_;
    core::Ref<ui::View> separatorView_;
};
