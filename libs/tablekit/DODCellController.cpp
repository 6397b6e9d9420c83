/*
 * Loads, prepares and fills one table cell. cell() loads lazily: loadCell looks for a nib through
 * the shared cache in each bundle from searchBundles, and instantiating it with this controller as
 * owner fills the `cell` property. Without a nib, loadCell makes a subtitle-style cell.
 * cellDidLoad then sets the accessory from the section's selectability. configureForObject fills
 * the labels and image from DODMagicCellContent objects, and prepareForReuse blanks them again.
 */
#include "libs/tablekit/DODCellController.h"

#include <set>

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODMagicCellContent.h"
#include "libs/tablekit/DODNibCache.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/Screen.h"

CORE_DEFINE_CLASS(DODCellController, core::Object, [](core::ClassBuilder<DODCellController>& c) {
    // Lets an interface file instantiated with this controller as owner set cell_ through setCell.
    c.property("cell", &DODCellController::loadedCell, &DODCellController::setCell);
});

DODCellController::~DODCellController() = default;

const core::Ref<HSObjectController>& DODCellController::objectController() {
    // Made on first read and kept for the controller's lifetime.
    if (!objectController_) objectController_ = std::make_shared<HSObjectController>();
    return objectController_;
}

void DODCellController::rasterizeCell() {
    auto screen = ui::Screen::mainScreen();
    // Does nothing before the cell has loaded or when there is no main screen.
    if (!cell_ || !screen) return;
    cell_->layer()->setRasterizationScale(screen->scale());
    cell_->layer()->setShouldRasterize(true);
}

const core::Ref<ui::TableViewCell>& DODCellController::styleLoadedCell(ui::TableViewCellSelectionStyle selection,
                                                                       std::optional<gfx::Color> background) {
    // Returns the null cell_ untouched, which callers use as the signal to skip further styling.
    if (!cell_) return cell_;
    rasterizeCell();
    cell_->setSelectionStyle(selection);
    cell_->setAccessoryType(ui::TableViewCellAccessoryType::None);
    if (background) cell_->setBackgroundColor(background);
    return cell_;
}

void DODCellController::initWithSectionDescription(core::Ref<DODSectionDescriptionProtocol> sectionDescription) {
    CORE_CHECK_THREAD(threadChecker_);
    sectionDescription_ = std::move(sectionDescription);
}

const core::Ref<ui::TableViewCell>& DODCellController::cell() {
    // Loading happens once: both hooks run only while cell_ is null, and loadCell runs first
    // because cellDidLoad dereferences the cell.
    if (!cell_) {
        loadCell();
        cellDidLoad();
    }
    return cell_;
}

std::vector<std::shared_ptr<core::Bundle>> DODCellController::searchBundles(std::shared_ptr<core::Bundle> first) {
    std::vector<std::shared_ptr<core::Bundle>> bundles;
    // A null first bundle is skipped; the main bundle itself is searched only when it is the one
    // passed as first.
    if (first) bundles.push_back(std::move(first));
    auto main = core::Bundle::mainBundle();
    if (!main) return bundles;
    for (const std::string& path : main->pathsForResourcesOfType("bundle")) {
        if (auto bundle = core::Bundle::bundleWithPath(path)) bundles.push_back(bundle);
    }
    return bundles;
}

void DODCellController::loadCell() {
    CORE_CHECK_THREAD(threadChecker_);
    const std::string name = nibName();
    std::string identifier = sectionDescription_ ? sectionDescription_->sectionIdentifier() : std::string();
    core::Ref<ui::Nib> nib;
    for (const auto& bundle : searchBundles(classBundle())) {
        // The first bundle for which the cache yields a nib wins, and later bundles are not tried.
        if ((nib = DODNibCache::sharedCache()->nibWithNibName(name, bundle))) break;
    }
    if (nib) {
        // The top-level objects are stored in a member so they stay referenced while the
        // controller lives.
        nibTopLevelObjects_ = nib->instantiateWithOwner(this);
        CORE_ASSERT(cell_ != nullptr, "xib %s should set the cell outlet when loaded", name.c_str());
        // The identifier is empty when the controller has no section description.
        cell_->setReuseIdentifier(identifier);
        return;
    }
    // A name that a subclass chose on purpose is worth one line per class;
    // the class's own name without a file is the ordinary code-only cell.
    static std::set<std::string> reported;
    // The set is shared by every controller class, so each class logs at most once per process;
    // the default nibName equals the class name and is never logged.
    if (name != className() && reported.insert(className()).second)
        CORE_LOG("no interface file %@ for %@, using the standard cell", name, className());
    cell_ = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, identifier);
}

void DODCellController::cellDidLoad() {
    // A disclosure indicator appears only when the section both answers selection and says yes; an
    // unanswered canSelectObjects counts as no.
    bool selectable = false;
    if (sectionDescription_ && sectionDescription_->answersDidSelectObjectAtIndex())
        selectable = sectionDescription_->canSelectObjects().value_or(false);
    cell_->setAccessoryType(selectable ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                       : ui::TableViewCellAccessoryType::None);
}

void DODCellController::configureForObject(const core::Value& object) {
    auto instance = object.objectAs<core::Object>();
    auto* content = dynamic_cast<DODMagicCellContent*>(instance.get());
    // Values that are not objects implementing DODMagicCellContent leave the cell as it is.
    if (!content || !cell_) return;
    cell_->textLabel()->setText(content->cellTitle());
    // The subtitle is skipped on cells without a detail label, which nib-made cells may lack.
    if (auto subtitle = content->cellSubtitle(); subtitle && cell_->detailTextLabel())
        cell_->detailTextLabel()->setText(*subtitle);
    if (auto image = content->cellImage()) cell_->imageView()->setImage(*image);
}

void DODCellController::prepareForReuse() {
    CORE_CHECK_THREAD(threadChecker_);
    // Blanks the fields that configureForObject can set.
    if (!cell_) return;
    cell_->textLabel()->setText("");
    if (cell_->detailTextLabel()) cell_->detailTextLabel()->setText("");
    cell_->imageView()->setImage(nullptr);
}
