#pragma once
// KRSidePanelContainer: a drawer. A left panel of fixed width lies under a
// centre panel; the centre slides right by the left panel's width to show
// it (toggleLeftPanel, the menu button, a pan on the centre) and back (the
// same, or a tap on the centre while it is aside). Setting a new centre
// panel while the drawer is open closes it. Each time a centre panel is set
// (the one shown again too) and it is a navigation controller whose root
// screen has no left bar button item, the root gets the menu button
// (leftButtonForCenterPanel, which a subclass may replace).
//
//   auto panel = std::make_shared<KRSidePanelContainer>();
//   panel->setLeftFixedWidth(256);
//   panel->setLeftPanel(menuNavigation);
//   panel->setCenterPanel(homeNavigation);
//
// Both panels are child view controllers; the centre panel keeps the whole
// view's size. Main thread only.

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/GestureRecognizer.h"

namespace ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
}  // namespace ui

class KRSidePanelContainer : public ui::ViewController, public ui::GestureRecognizerDelegate {
    CORE_OBJECT(KRSidePanelContainer)
public:
    enum class State { CenterVisible, LeftVisible };
    // Seconds the centre takes to slide the left panel's whole width.
    static constexpr double SlideDuration = 0.25;

    KRSidePanelContainer();
    ~KRSidePanelContainer() override;

    double leftFixedWidth() const { return leftFixedWidth_; }
    void setLeftFixedWidth(double width);
    // The left panel's view takes the fixed width (the full height).
    void resizeLeftPanel();

    const core::Ref<ui::ViewController>& leftPanel() const { return leftPanel_; }
    void setLeftPanel(core::Ref<ui::ViewController> panel);
    const core::Ref<ui::ViewController>& centerPanel() const { return centerPanel_; }
    void setCenterPanel(core::Ref<ui::ViewController> panel);

    State state() const { return state_; }
    void toggleLeftPanel(core::Object* sender = nullptr);
    void showLeftPanelAnimated(bool animated);
    void showCenterPanelAnimated(bool animated);

    // The menu button put on the centre's root screen: a bar button titled
    // "Menu" that toggles the left panel. Subclasses give their own.
    virtual core::Ref<ui::BarButtonItem> leftButtonForCenterPanel();

    const core::Ref<ui::View>& centerContainer() const { return centerContainer_; }
    const core::Ref<ui::View>& leftContainer() const { return leftContainer_; }

    // F10 or the menu key opens the left panel (the keyboard focus on its
    // first control that is no text field) or closes it; going back (Escape...) closes it.
    bool pressKey(const ui::KeyPress& press) override;

    void loadView() override;
    void viewDidLayoutSubviews() override;

    // The pan and the tap on the centre.
    void handlePan(core::Object* sender);
    void handleTap(core::Object* sender);
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

private:
    void placeCenter(double x);
    void showCenterShadow(bool shown);
    void placePanels();
    void placeMenuButton();
    void settle(bool animated);

    double leftFixedWidth_ = 256.0;
    core::Ref<ui::ViewController> leftPanel_;
    core::Ref<ui::ViewController> centerPanel_;
    core::Ref<ui::View> leftContainer_;
    core::Ref<ui::View> centerContainer_;
    core::Ref<ui::PanGestureRecognizer> pan_;
    core::Ref<ui::TapGestureRecognizer> tap_;
    State state_ = State::CenterVisible;
    double panStartX_ = 0;
};
