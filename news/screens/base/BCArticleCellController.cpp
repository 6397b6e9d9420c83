#include "news/screens/base/BCArticleCellController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCPlaceholder.h"
#include "news/screens/base/BCRelativeDate.h"
#include "news/services/model/BCArticle.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controls/ImageView.h"

CORE_DEFINE_CLASS(BCArticleCellController, DODCellController)

std::shared_ptr<core::Bundle> BCArticleCellController::classBundle() const { return brivoKitBundle(); }

void BCArticleCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    auto& row = cell();
    if (!row) return;
    rasterizeCell();
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    row->setAccessoryType(ui::TableViewCellAccessoryType::None);
    row->setBackgroundColor(gfx::Color::white());
    separatorView_->setBackgroundColor(bc_brivoLightGrayColor());
    titleLabel_->setFont(bc_boldFontWith(titleLabel_->font() ? titleLabel_->font()->pointSize() : 15));
    titleLabel_->setTextColor(bc_articleCellTitleColor().value_or(bc_brivoGrayColor()));
    dateLabel_->setFont(bc_mediumFontWith(dateLabel_->font() ? dateLabel_->font()->pointSize() : 12));
    BCShowPlaceholder(*remoteImageController_);
}

void BCArticleCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    // A row measured before its cell loads needs its content only.
    if (!isCellLoaded()) return;
    auto article = object.objectAs<BCArticle>();
    titleLabel_->setText(article ? article->title() : "");
    core::Value date = article ? article->publishedDate() : core::Value();
    dateLabel_->setText(date.isDate() ? bc_formatRelativeDate(date.date()) : "");
    auto url = article ? article->media100x177URL() : std::nullopt;
    remoteImageController_->setUrl(url);
    // An article without a picture shows the placeholder, also in a row
    // that showed another article's picture (which the loader clears).
    if (!url) BCShowPlaceholder(*remoteImageController_);
}

void BCArticleCellController::prepareForReuse() {
    DODCellController::prepareForReuse();
    if (isCellLoaded()) BCShowPlaceholder(*remoteImageController_);
}
