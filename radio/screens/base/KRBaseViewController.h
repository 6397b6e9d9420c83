#pragma once
// KRBaseViewController: the base of the radio's screens. Each appearance
// reports one screen activity (engagement::AgentViewController); the view
// comes from the interface file named after the screen's class in the main
// bundle; the view does not extend under the bars. It also gives the
// screens their back item, a backup of the bar items and the search bar's
// look.
//
//   class KRShowsViewController : public KRBaseViewController { CORE_OBJECT(KRShowsViewController) ... };
//   void KRShowsViewController::viewDidLoad() {
//       KRBaseViewController::viewDidLoad();
//       setupBackBarButtonItem();   // "btn_back" unless this is the stack's root
//   }

#include <vector>

#include "libs/engagement/AgentViewController.h"

namespace ui {
class SearchBar;
}

class KRBaseViewController : public engagement::AgentViewController {
    CORE_OBJECT(KRBaseViewController)
public:
    KRBaseViewController();
    ~KRBaseViewController() override;

    void viewDidLoad() override;

    // Not the root of its navigation controller: the left item becomes the
    // "btn_back" item sending back: to this screen, and the toolkit's own
    // back button is hidden. The root (or a screen outside a stack) keeps
    // its items.
    void setupBackBarButtonItem();
    // back: pops the navigation controller, animated. close: dismisses this
    // screen, animated.
    void back(core::Object* sender);
    void close(core::Object* sender);

    // The navigation item's left and right items, kept aside and put back.
    const std::vector<core::Ref<core::Object>>& backupLeftBarButtonItems() const { return backupLeft_; }
    void setBackupLeftBarButtonItems(std::vector<core::Ref<core::Object>> items);
    const std::vector<core::Ref<core::Object>>& backupRightBarButtonItems() const { return backupRight_; }
    void setBackupRightBarButtonItems(std::vector<core::Ref<core::Object>> items);
    void backupBarButtonItem();
    void restoreBarButtonItem();

    // The radio's search bar: "Rechercher" placeholder, translucent, no
    // background, its field in the menu's colours and book face at 13.
    void configureSearchBar(ui::SearchBar& searchBar);

private:
    std::vector<core::Ref<core::Object>> backupLeft_;
    std::vector<core::Ref<core::Object>> backupRight_;
};
