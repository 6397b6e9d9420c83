/*
 * Gives the kit's screens their shared behaviour. back: and close: are registered as named
 * actions, so the button from setupBackBarButtonItem can reach back by its action string. Errors
 * become text through textForError before showing in a short-lived HUD. The navigation item's bar
 * button items can be set aside and restored; the two saved lists are overwritten by each
 * backupBarButtonItem call.
 */
#include "news/screens/base/BCBaseViewController.h"

#include "news/screens/base/BCBarButtonItems.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/store/StoreError.h"
#include "platform/ui/sheets/ProgressHUD.h"

CORE_DEFINE_CLASS(BCBaseViewController, engagement::AgentViewController,
                  [](core::ClassBuilder<BCBaseViewController>& c) {
                      // Registering these names is what lets a button's action string "back:" or
                      // "close:" reach the methods below.
                      ui::registerAction(c, "back:", &BCBaseViewController::back);
                      ui::registerAction(c, "close:", &BCBaseViewController::close);
                  })

// An empty interface-file name: the file named after the screen's class,
// looked up in the kit's bundle when the view loads.
BCBaseViewController::BCBaseViewController() : engagement::AgentViewController("", brivoKitBundle()) {}

void BCBaseViewController::viewDidLoad() {
    engagement::AgentViewController::viewDidLoad();
    // The view starts below the navigation bar rather than under it.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
}

void BCBaseViewController::setupBackBarButtonItem() {
    // ref() makes this screen the button's target; "back:" must match the name registered above.
    auto item = backBarButtonItemWithTarget(ref(), "back:");
    navigationItem()->setLeftBarButtonItem(item);
    navigationItem()->setHidesBackButton(true);
    // The toolkit's navigation controller has no interactive pop gesture,
    // so there is no recogniser whose delegate to become.
}

void BCBaseViewController::back(core::Object*) {
    // With no navigation controller, nothing is popped.
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}

void BCBaseViewController::close(core::Object*) { dismissViewController(true); }

void BCBaseViewController::showHUDWithText(const std::string& text, ui::View* view) {
    if (!view) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(*view, true);
    hud->setMode(ui::ProgressHUDMode::Text);
    // The main label is emptied so that only the details label carries the text.
    hud->setLabelText("");
    hud->setDetailsLabelText(text);
    hud->setMargin(HUDMargin);
    hud->setYOffset(HUDYOffset);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, HUDDuration);
}

void BCBaseViewController::showHUDWithError(const core::ErrorPtr& error, ui::View* view) {
    showHUDWithText(textForError(error), view);
}

std::string BCBaseViewController::textForError(const core::ErrorPtr& error) {
    if (!error) return {};
    // Errors of the local store get the fixed sentence instead of their technical description; any
    // other error keeps its own, and a null error gives empty text.
    if (error->domain() == store::ErrorDomain)
        return BCKitLocalizedString("Mise à jour impossible, merci de ré-essayer ultérieurement...");
    return error->localizedDescription();
}

void BCBaseViewController::backupBarButtonItem() {
    backupLeft_ = navigationItem()->leftBarButtonItems();
    backupRight_ = navigationItem()->rightBarButtonItems();
}

void BCBaseViewController::restoreBarButtonItem() {
    navigationItem()->setRightBarButtonItems(backupRight_);
    navigationItem()->setLeftBarButtonItems(backupLeft_);
}
