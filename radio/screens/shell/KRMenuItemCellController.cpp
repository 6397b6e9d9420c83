/*
 * Drives one side-menu row. It styles the loaded cell, writes the row object's title into the
 * cell's label, and keeps selectedRadio equal to the radio of the player controller it was handed.
 * That controller must be set before the cell loads. cellDidLoad then copies its radio and
 * observes its "radio" key, and observeValueForKeyPath copies the radio again on each change.
 * showTick compares that radio by identity with the object in the row's object controller, so a
 * row with no controller, or no radio, reports false.
 */
#include "radio/screens/shell/KRMenuItemCellController.h"

#include "platform/core/diagnostics/Assert.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRMenuItemProtocol.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/base/KRLook.h"

// selectedRadio is registered with its setter and showTick with a getter only, so showTick can be
// read by key but not written.
CORE_DEFINE_CLASS(KRMenuItemCellController, DODCellController, [](core::ClassBuilder<KRMenuItemCellController>& c) {
    c.property("selectedRadio", &KRMenuItemCellController::selectedRadio, &KRMenuItemCellController::setSelectedRadio);
    c.property("showTick", &KRMenuItemCellController::showTick);
})

namespace {
// Context for this row's "radio" observation. Only its identity matters: it is matched in
// observeValueForKeyPath and passed again to removeObserver.
const char* const CellContext = "diz.tenvora.kKRMenuItemCellControllerContext";
}

KRMenuItemCellController::~KRMenuItemCellController() {
    // observing_ is set only after addObserver in cellDidLoad, so a row whose cell never loaded,
    // or which had no controller, removes nothing.
    if (observing_) radioPlayerController_->removeObserver(*this, "radio", CellContext);
}

void KRMenuItemCellController::setRadioPlayerController(core::Ref<KRRadioPlayerController> controller) {
    // The controller is read once, in cellDidLoad. One handed over later would never be copied or
    // observed.
    CORE_ASSERT(!isCellLoaded(), "a menu row is handed its radio player controller before its cell loads");
    radioPlayerController_ = std::move(controller);
}

void KRMenuItemCellController::setSelectedRadio(core::Ref<KRRadio> radio) {
    setProperty("selectedRadio", selectedRadio_, std::move(radio));
}

bool KRMenuItemCellController::showTick() const {
    auto* objects = madeObjectController();
    if (!objects || !selectedRadio_) return false;
    const core::Value& content = objects->content();
    // This is an identity test, not equality: a different KRRadio object holding the same data
    // gives no tick. Content that is not an object also gives false.
    return content.isObject() && content.object().get() == selectedRadio_.get();
}

void KRMenuItemCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    const auto& row = styleLoadedCell(ui::TableViewCellSelectionStyle::Blue, kr_menuItemNormalBackgroundColor());
    // A null styled cell ends setup here, before the observation, so such a row never follows the
    // player.
    if (!row) return;
    row->setOpaque(true);
    // The selected background takes the row's bounds as they are at load time.
    auto selected = std::make_shared<ui::View>(row->bounds());
    selected->setBackgroundColor(kr_menuItemSelectedBackgroundColor());
    row->setSelectedBackgroundView(selected);
    if (auto menuCell = std::dynamic_pointer_cast<KRMenuTableViewCell>(row)) {
        if (auto label = menuCell->titleLabel()) {
            label->setTextColor(kr_menuItemTextColor());
            label->setFont(kr_menuCellFontWith(13.0));
            // The label's own background colour is cleared, so whatever lies behind the text shows
            // through.
            label->setBackgroundColor(std::nullopt);
        }
    }
    // A row handed no player controller stops here: selectedRadio stays null and showTick stays
    // false.
    if (!radioPlayerController_) return;
    // The current radio is copied first, because the observation below is registered without an
    // initial-value option and reports only later changes.
    setSelectedRadio(radioPlayerController_->radio());
    radioPlayerController_->addObserver(*this, "radio", core::ObservingOptionNone, CellContext);
    observing_ = true;
}

void KRMenuItemCellController::configureForObject(const core::Value& object) {
    // The content is set before update() so that the title read there belongs to the new object.
    objectController()->setContent(object);
    update();
}

void KRMenuItemCellController::update() {
    auto menuCell = std::dynamic_pointer_cast<KRMenuTableViewCell>(cell());
    // Before the cell loads, or when it has no title label, there is nothing to write.
    if (!menuCell || !menuCell->titleLabel()) return;
    // The row's title: a menu item's, else the object's "title" by
    // key-value coding (the video channels).
    const core::Value& content = objectController()->content();
    std::string title;
    // A KRMenuItemProtocol object gives its title(). Any other content with a string "title" key
    // gives that string. Anything else, including content that is not an object, leaves the title
    // empty.
    if (auto* item = content.isObject() ? dynamic_cast<KRMenuItemProtocol*>(content.object().get()) : nullptr)
        title = item->title();
    else if (auto value = core::valueForKeyIfDefined(content, "title"); value && value->isString())
        title = value->string();
    menuCell->titleLabel()->setText(title);
}

void KRMenuItemCellController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                      const core::Change& change, core::ObservationContext context) {
    // Only this row's own context is handled here; every other context goes to the base class.
    if (context == CellContext) {
        setSelectedRadio(radioPlayerController_->radio());
        return;
    }
    DODCellController::observeValueForKeyPath(keyPath, object, change, context);
}
