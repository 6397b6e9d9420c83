/*
 * Fills one article row. cellDidLoad styles the loaded cell: the separator colour, the title and
 * date fonts and the picture placeholder. configureForObject hands the row's object to the object
 * controller, then, only when the cell is loaded, writes the article's title, its relative
 * publication date and its picture; a missing article or date leaves the labels empty and passes
 * no picture URL.
 */
#include "news/screens/base/BCArticleCellController.h"

#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCPlaceholder.h"
#include "news/screens/base/BCRelativeDate.h"
#include "news/services/model/BCArticle.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controls/ImageView.h"

CORE_DEFINE_CLASS(BCArticleCellController, BCPictureCellController)

void BCArticleCellController::cellDidLoad() {
    BCPictureCellController::cellDidLoad();
    // A false answer from styleLoadedCell stops here, so the separator colour, fonts, title colour
    // and placeholder below are not applied.
    if (!styleLoadedCell(ui::TableViewCellSelectionStyle::Gray, gfx::Color::white())) return;
    separatorView_->setBackgroundColor(bc_brivoLightGrayColor());
    // Keeps the label's own point size (15 when it has no font), so only the face changes.
    titleLabel()->setFont(bc_boldFontWith(titleLabel()->font() ? titleLabel()->font()->pointSize() : 15));
    titleLabel()->setTextColor(bc_articleCellTitleColor().value_or(bc_brivoGrayColor()));
    dateLabel_->setFont(bc_mediumFontWith(dateLabel_->font() ? dateLabel_->font()->pointSize() : 12));
    BCShowPlaceholder(*remoteImageController());
}

void BCArticleCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    // A row measured before its cell loads needs its content only.
    if (!isCellLoaded()) return;
    auto article = object.objectAs<BCArticle>();
    titleLabel()->setText(article ? article->title() : "");
    core::Value date = article ? article->publishedDate() : core::Value();
    // A value that is not a date leaves the label empty rather than being formatted.
    dateLabel_->setText(date.isDate() ? bc_formatRelativeDate(date.date()) : "");
    showPicture(article ? article->media100x177URL() : std::nullopt);
}
