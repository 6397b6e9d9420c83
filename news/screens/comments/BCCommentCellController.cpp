#include "news/screens/comments/BCCommentCellController.h"

#include "libs/tablekit/DODCellControllerRegistration.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCRelativeDate.h"
#include "news/services/model/BCComment.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Screen.h"

CORE_DEFINE_CLASS(BCCommentCellController, DODCellController, [](core::ClassBuilder<BCCommentCellController>& c) {
    // Every comment row, for the class asked (a subclass registers itself).
    c.classFunction("preferedMappedObjects", [](const core::Value& className) {
        std::string name = className.isString() ? className.string() : std::string("BCCommentCellController");
        return core::Value(core::Array{core::Value(DODCellControllerRegistration::make(name, "BCComment"))});
    });
})

namespace {
constexpr const char* kCommentPlaceholder = "placeholder-152x152.png";

double commentPointSize(const core::Ref<ui::Label>& label, double fallback) {
    return label->font() ? label->font()->pointSize() : fallback;
}
}  // namespace

std::shared_ptr<core::Bundle> BCCommentCellController::classBundle() const { return brivoKitBundle(); }

const core::Ref<HSObjectController>& BCCommentCellController::objectController() {
    if (!objectController_) objectController_ = std::make_shared<HSObjectController>();
    return objectController_;
}

void BCCommentCellController::showPlaceholder() {
    if (remoteImageController_->imageView())
        remoteImageController_->imageView()->setImage(BCImageNamed(core::Bundle::mainBundle(), kCommentPlaceholder));
}

void BCCommentCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    auto& row = cell();
    if (!row) return;
    if (auto screen = ui::Screen::mainScreen()) {
        row->layer()->setRasterizationScale(screen->scale());
        row->layer()->setShouldRasterize(true);
    }
    // Comment rows cannot be selected: a tap highlights nothing.
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    row->setAccessoryType(ui::TableViewCellAccessoryType::None);
    row->setBackgroundColor(gfx::Color::white());
    separatorView_->setBackgroundColor(bc_brivoLightGrayColor());
    if (auto image = remoteImageController_->imageView()) {
        // A circular picture.
        image->layer()->setCornerRadius(image->bounds().size.height / 2);
        image->setClipsToBounds(true);
    }
    titleLabel_->setFont(bc_boldFontWith(commentPointSize(titleLabel_, 15)));
    titleLabel_->setTextColor(bc_articleCellTitleColor().value_or(bc_brivoGrayColor()));
    contentLabel_->setFont(bc_mediumFontWith(commentPointSize(contentLabel_, 14)));
    contentLabel_->setTextColor(bc_brivoGrayColor());
    dateLabel_->setFont(bc_mediumFontWith(commentPointSize(dateLabel_, 12)));
    showPlaceholder();
}

void BCCommentCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    // A row measured before its cell loads needs its content only.
    if (!isCellLoaded()) return;
    auto comment = object.objectAs<BCComment>();
    titleLabel_->setText(comment ? comment->login() : "");
    contentLabel_->setText(comment ? comment->content() : "");
    core::Value date = comment ? comment->publishedDate() : core::Value();
    dateLabel_->setText(date.isDate() ? bc_formatRelativeDate(date.date()) : "");
    remoteImageController_->setUrl(comment ? comment->media100x177URL() : std::nullopt);
}

void BCCommentCellController::prepareForReuse() {
    DODCellController::prepareForReuse();
    if (isCellLoaded()) showPlaceholder();
}
