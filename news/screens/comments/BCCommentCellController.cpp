#include "news/screens/comments/BCCommentCellController.h"

#include "libs/tablekit/DODCellControllerRegistration.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCPlaceholder.h"
#include "news/screens/base/BCRelativeDate.h"
#include "news/services/model/BCComment.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controls/ImageView.h"

CORE_DEFINE_CLASS(BCCommentCellController, BCPictureCellController, [](core::ClassBuilder<BCCommentCellController>& c) {
    // Every comment row, for the class asked (a subclass registers itself).
    c.classFunction("preferedMappedObjects", [](const core::Value& className) {
        std::string name = className.isString() ? className.string() : std::string("BCCommentCellController");
        return core::Value(core::Array{core::Value(DODCellControllerRegistration::make(name, "BCComment"))});
    });
})

namespace {
double commentPointSize(const core::Ref<ui::Label>& label, double fallback) {
    return label->font() ? label->font()->pointSize() : fallback;
}
}  // namespace

void BCCommentCellController::cellDidLoad() {
    BCPictureCellController::cellDidLoad();
    // Comment rows cannot be selected: a tap highlights nothing.
    if (!styleLoadedCell(ui::TableViewCellSelectionStyle::None, gfx::Color::white())) return;
    separatorView_->setBackgroundColor(bc_brivoLightGrayColor());
    if (auto image = remoteImageController()->imageView()) {
        // A circular picture.
        image->layer()->setCornerRadius(image->bounds().size.height / 2);
        image->setClipsToBounds(true);
    }
    titleLabel()->setFont(bc_boldFontWith(commentPointSize(titleLabel(), 15)));
    titleLabel()->setTextColor(bc_articleCellTitleColor().value_or(bc_brivoGrayColor()));
    contentLabel_->setFont(bc_mediumFontWith(commentPointSize(contentLabel_, 14)));
    contentLabel_->setTextColor(bc_brivoGrayColor());
    dateLabel_->setFont(bc_mediumFontWith(commentPointSize(dateLabel_, 12)));
    BCShowPlaceholder(*remoteImageController());
}

void BCCommentCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    // A row measured before its cell loads needs its content only.
    if (!isCellLoaded()) return;
    auto comment = object.objectAs<BCComment>();
    titleLabel()->setText(comment ? comment->login() : "");
    contentLabel_->setText(comment ? comment->content() : "");
    core::Value date = comment ? comment->publishedDate() : core::Value();
    dateLabel_->setText(date.isDate() ? bc_formatRelativeDate(date.date()) : "");
    // An author without a picture shows the placeholder, also in a row
    // reused from an author who had one.
    showPicture(comment ? comment->media100x177URL() : std::nullopt);
}
