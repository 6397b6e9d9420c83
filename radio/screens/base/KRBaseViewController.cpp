/*
 * Base screen controller that registers its two backup properties and the back: and close: actions
 * with the runtime, so bar items built with those action strings reach it. After the parent's
 * viewDidLoad, the view stops extending under the bars on system 7.0 or later. A subclass calls
 * setupBackBarButtonItem once it sits in a navigation stack. It pairs backupBarButtonItem with
 * restoreBarButtonItem to swap its bar items out and back in.
 */
#include "radio/screens/base/KRBaseViewController.h"

#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/base/KRLook.h"

CORE_DEFINE_CLASS(KRBaseViewController, engagement::AgentViewController,
                  [](core::ClassBuilder<KRBaseViewController>& c) {
                      c.property("backupLeftBarButtonItems", &KRBaseViewController::backupLeftBarButtonItems,
                                 &KRBaseViewController::setBackupLeftBarButtonItems);
                      c.property("backupRightBarButtonItems", &KRBaseViewController::backupRightBarButtonItems,
                                 &KRBaseViewController::setBackupRightBarButtonItems);
                      // These names must match the strings given to bar items, as
                      // setupBackBarButtonItem does with "back:".
                      ui::registerAction(c, "back:", &KRBaseViewController::back);
                      ui::registerAction(c, "close:", &KRBaseViewController::close);
                  })

// The toolkit's default constructor already loads the interface file named
// after the runtime class from the main bundle (when it has one).
KRBaseViewController::KRBaseViewController() = default;
KRBaseViewController::~KRBaseViewController() = default;

void KRBaseViewController::viewDidLoad() {
    engagement::AgentViewController::viewDidLoad();
    if (kr_systemVersionAtLeast("7.0")) setEdgesForExtendedLayout(ui::RectEdgeNone);
}

void KRBaseViewController::setupBackBarButtonItem() {
    ui::NavigationController* navigation = navigationController();
    if (!navigation) return;
    const auto& stack = navigation->viewControllers();
    // The root keeps the toolkit's items, since a back item there would have nothing to pop to.
    if (!stack.empty() && stack.front().get() == this) return;
    // The item holds the screen as its target through a Ref, so the screen must already be owned
    // by a shared pointer when this runs.
    auto self = std::static_pointer_cast<KRBaseViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItems({KRBarButtonItem::backBarButtonItemWithTarget(self, "back:")});
    // Hidden after the custom item is set, so the bar shows only one back control.
    navigationItem()->setHidesBackButton(true);
}

void KRBaseViewController::back(core::Object*) {
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

void KRBaseViewController::close(core::Object*) { dismissViewController(true); }

void KRBaseViewController::setBackupLeftBarButtonItems(std::vector<core::Ref<core::Object>> items) {
    // Goes through setProperty under the name registered above rather than assigning backupLeft_
    // directly.
    setProperty("backupLeftBarButtonItems", backupLeft_, std::move(items));
}

void KRBaseViewController::setBackupRightBarButtonItems(std::vector<core::Ref<core::Object>> items) {
    setProperty("backupRightBarButtonItems", backupRight_, std::move(items));
}

void KRBaseViewController::backupBarButtonItem() {
    // Takes a snapshot of both lists; calling restore before any backup sets both sides to empty
    // lists.
    setBackupLeftBarButtonItems(navigationItem()->leftBarButtonItems());
    setBackupRightBarButtonItems(navigationItem()->rightBarButtonItems());
}

void KRBaseViewController::restoreBarButtonItem() {
    navigationItem()->setRightBarButtonItems(backupRight_);
    navigationItem()->setLeftBarButtonItems(backupLeft_);
}

void KRBaseViewController::configureSearchBar(ui::SearchBar& searchBar) {
    searchBar.setPlaceholder(core::Bundle::mainBundle()->localizedString("Rechercher", "", "Localizable"));
    searchBar.setTranslucent(true);
    searchBar.setBackgroundImage(gfx::Image::transparent());
    searchBar.setScopeBarBackgroundImage(gfx::Image::transparent());
    const core::Ref<ui::TextField>& field = searchBar.searchField();
    // Without a search field, only the bar-level settings above apply.
    if (!field) return;
    field->setTextColor(kr_menuItemTextColor());
    if (kr_systemVersionAtLeast("7.0")) field->setBackgroundColor(kr_menuSectionBackgroundColor());
    field->setTextAlignment(gfx::TextAlignment::Left);
    field->setFont(kr_menuCellFontWith(13.0));
}
