#pragma once
// BCBaseViewController: the base of the news kit's screens. It loads the
// interface file named after the screen's own class from the kit's bundle
// (never the main bundle), starts the screen's view under the navigation
// bar, asks for the light status bar, reports one engagement activity per
// appearance (engagement::AgentViewController), and gives the screens the
// kit's back button, short messages in a progress HUD and a way to put the
// navigation item's bar buttons aside and back.
//
//   class BCListArticlesViewController : public BCBaseViewController { CORE_OBJECT(BCListArticlesViewController) ... };
//   void BCListArticlesViewController::viewDidLoad() {
//       BCBaseViewController::viewDidLoad();
//       setupBackBarButtonItem();
//   }
//
// Subclasses that override viewDidLoad or viewDidAppear call the base first.

#include <string>
#include <vector>

#include "libs/engagement/AgentViewController.h"
#include "platform/core/objects/Error.h"

class BCBaseViewController : public engagement::AgentViewController {
    CORE_OBJECT(BCBaseViewController)
public:
    // The HUD's look and life (showHUDWithText).
    static constexpr double HUDMargin = 10.0;
    static constexpr double HUDYOffset = 150.0;
    static constexpr double HUDDuration = 3.0;

    BCBaseViewController();

    void viewDidLoad() override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

    // The kit's back button (the host's when it gave a factory) as the left
    // item, sending back: to this screen; the system back button hidden.
    void setupBackBarButtonItem();
    // Pops one level, animated.
    void back(core::Object* sender);
    // Dismisses this screen (presented modally), animated.
    void close(core::Object* sender);

    // `text` in a text-only HUD over `view`, 150 points below its centre,
    // hidden after 3 s and then removed. Nothing waits for it; no view, no HUD.
    void showHUDWithText(const std::string& text, ui::View* view);
    // The same with the error's text for a person (textForError).
    void showHUDWithError(const core::ErrorPtr& error, ui::View* view);
    // What a person reads for `error`: its localized description, but for a
    // failure of the local store (its technical text, in English), the
    // screens' sentence for an update that failed.
    static std::string textForError(const core::ErrorPtr& error);

    // Saves the navigation item's left, then right, bar button items.
    void backupBarButtonItem();
    // Puts the saved right, then left, items back (both sides empty when
    // nothing was saved).
    void restoreBarButtonItem();
    const std::vector<core::Ref<core::Object>>& backupLeftBarButtonItems() const { return backupLeft_; }
    const std::vector<core::Ref<core::Object>>& backupRightBarButtonItems() const { return backupRight_; }

private:
    std::vector<core::Ref<core::Object>> backupLeft_;
    std::vector<core::Ref<core::Object>> backupRight_;
};
