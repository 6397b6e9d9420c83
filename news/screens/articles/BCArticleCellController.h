#pragma once
// One article row of the article list: the article's picture (100 points
// wide, the placeholder while it loads or when there is none), its title in
// the kit's bold face and the relative date of its publication, with a light
// line under it. The cell is the kit bundle's "BCArticleCellController"
// interface file.

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/text/Label.h"

class BCArticleCellController : public DODCellController {
    CORE_OBJECT(BCArticleCellController)
public:
    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    // Holds the row's article as its content.
    const core::Ref<HSObjectController>& objectController();

    core::Ref<RIRemoteController> remoteImageController() const { return remoteImageController_; }
    void setRemoteImageController(core::Ref<RIRemoteController> controller) {
        remoteImageController_ = std::move(controller);
    }
    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }
    core::Ref<ui::Label> dateLabel() const { return dateLabel_; }
    void setDateLabel(core::Ref<ui::Label> label) { dateLabel_ = std::move(label); }
    core::Ref<ui::View> separatorView() const { return separatorView_; }
    void setSeparatorView(core::Ref<ui::View> view) { separatorView_ = std::move(view); }

private:
    void showPlaceholder();

    core::Ref<HSObjectController> objectController_;
    core::Ref<RIRemoteController> remoteImageController_;
    core::Ref<ui::Label> titleLabel_;
    core::Ref<ui::Label> dateLabel_;
    core::Ref<ui::View> separatorView_;
};
