/*
 * Sets up the podcast row of a show's page. Both construction paths, code and interface file, end
 * in configure, so every cell gets the same rasterised layer and selection look.
 */
#include "radio/screens/shows/KRPodcastCell.h"

#include "platform/ui/core/Screen.h"
#include "platform/ui/text/Label.h"
#include "radio/screens/base/KRLook.h"

// Registered so the interface file can connect its three labels to the cell by these names.
CORE_DEFINE_CLASS(KRPodcastCell, ui::TableViewCell, [](core::ClassBuilder<KRPodcastCell>& c) {
    c.property("dateLabel", &KRPodcastCell::dateLabel, &KRPodcastCell::setDateLabel);
    c.property("titleLabel", &KRPodcastCell::titleLabel, &KRPodcastCell::setTitleLabel);
    c.property("descriptionLabel", &KRPodcastCell::descriptionLabel, &KRPodcastCell::setDescriptionLabel);
})

KRPodcastCell::KRPodcastCell() = default;

KRPodcastCell::KRPodcastCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    configure();
}

void KRPodcastCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    configure();
}

void KRPodcastCell::configure() {
    // Without a main screen the layer is not rasterised, but the selection style and background
    // below are still set.
    if (auto screen = ui::Screen::mainScreen()) {
        layer()->setRasterizationScale(screen->scale());
        layer()->setShouldRasterize(true);
    }
    setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    // The selected background starts at the cell's current bounds.
    auto selected = std::make_shared<ui::View>(bounds());
    selected->setBackgroundColor(kr_menuItemSelectedBackgroundColor());
    setSelectedBackgroundView(selected);
}
