/*
 * Runs one article row. cellDidLoad styles the loaded cell once. configureForObject stores the
 * article and, once the cell exists, fills in the title, the relative date and the picture
 * address. prepareForReuse puts the placeholder back. The remote image controller does the
 * loading, and showPlaceholder only writes into that controller's image view.
 */
#include "news/screens/articles/BCArticleCellController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCRelativeDate.h"
#include "news/services/model/BCArticle.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Screen.h"

CORE_DEFINE_CLASS(BCArticleCellController, DODCellController)

std::shared_ptr<core::Bundle> BCArticleCellController::classBundle() const { return brivoKitBundle(); }

const core::Ref<HSObjectController>& BCArticleCellController::objectController() {
    // Made on first use, so a row configured before its cell exists still has a place to keep its
    // content.
    if (!objectController_) objectController_ = std::make_shared<HSObjectController>();
    return objectController_;
}

// Reads the placeholder from the main bundle, not from the kit bundle that classBundle returns.
void BCArticleCellController::showPlaceholder() {
    if (remoteImageController_->imageView())
        remoteImageController_->imageView()->setImage(
            BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png"));
}

void BCArticleCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    auto& row = cell();
    if (!row) return;
    // The layer is cached as a bitmap at the screen's scale. Without a main screen, it is not
    // rasterized.
    if (auto screen = ui::Screen::mainScreen()) {
        row->layer()->setRasterizationScale(screen->scale());
        row->layer()->setShouldRasterize(true);
    }
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    row->setAccessoryType(ui::TableViewCellAccessoryType::None);
    row->setBackgroundColor(gfx::Color::white());
    separatorView_->setBackgroundColor(bc_brivoLightGrayColor());
    // Keeps the point size from the interface file and only swaps the face. The defaults 15 and 12
    // apply when a label has no font.
    titleLabel_->setFont(bc_boldFontWith(titleLabel_->font() ? titleLabel_->font()->pointSize() : 15));
    // Uses the kit's title colour when one is set, and gray otherwise.
    titleLabel_->setTextColor(bc_articleCellTitleColor().value_or(bc_brivoGrayColor()));
    dateLabel_->setFont(bc_mediumFontWith(dateLabel_->font() ? dateLabel_->font()->pointSize() : 12));
    showPlaceholder();
}

void BCArticleCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    // A row measured before its cell loads needs its content only.
    if (!isCellLoaded()) return;
    auto article = object.objectAs<BCArticle>();
    titleLabel_->setText(article ? article->title() : "");
    core::Value date = article ? article->publishedDate() : core::Value();
    // A missing article, or a published date that is not a date value, leaves the label empty.
    dateLabel_->setText(date.isDate() ? bc_formatRelativeDate(date.date()) : "");
    auto url = article ? article->media100x177URL() : std::nullopt;
    remoteImageController_->setUrl(url);
    // An article without a picture shows the placeholder, also in a row
    // that showed another article's picture (which the loader clears).
    if (!url) showPlaceholder();
}

void BCArticleCellController::prepareForReuse() {
    DODCellController::prepareForReuse();
    // Resets the picture only when the cell is loaded, because before that there is nothing to
    // reset.
    if (isCellLoaded()) showPlaceholder();
}
