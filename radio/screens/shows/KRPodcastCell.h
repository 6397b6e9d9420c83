#pragma once
// KRPodcastCell: one podcast of a show's page: its date, its title and its
// description, from the interface file "KRPodcastCell" (the labels are the
// cell's own properties there). A configured cell rasterises its layer at
// the screen's scale and shows the radio's blue while selected.

#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Label;
}

class KRPodcastCell : public ui::TableViewCell {
    CORE_OBJECT(KRPodcastCell)
public:
    KRPodcastCell();
    KRPodcastCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    const core::Ref<ui::Label>& dateLabel() const { return dateLabel_; }
    void setDateLabel(core::Ref<ui::Label> v) { dateLabel_ = std::move(v); }
    const core::Ref<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> v) { titleLabel_ = std::move(v); }
    const core::Ref<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    void setDescriptionLabel(core::Ref<ui::Label> v) { descriptionLabel_ = std::move(v); }

    void awakeFromNib() override;
    // Rasterised layer, blue selection over the radio's selected colour.
    void configure();

private:
    core::Ref<ui::Label> dateLabel_;
    core::Ref<ui::Label> titleLabel_;
    core::Ref<ui::Label> descriptionLabel_;
};
