#pragma once
// ui::ViewController: one screen. It owns a view, made on first use
// (`view()` calls loadView, then viewDidLoad), and receives the appearance
// calls as its view comes into and leaves the window.
//
// Loading: a controller made with an interface-file name loads that file (in
// its bundle, the main bundle by default) with itself as owner; the file must
// connect the "view" outlet. Without a name, the file named after the
// controller's class is used when the bundle has one; otherwise loadView
// makes a plain view of the screen's size.
//
// Appearance: viewWillAppear(animated) / viewDidAppear(animated) and
// viewWillDisappear / viewDidDisappear come as the view enters and leaves a
// window, or around the transitions of containers (navigation push and pop,
// modal presentation), in this order:
//   push B over A:   A will disappear, B will appear, A did disappear, B did appear
//   pop B back to A: B will disappear, A will appear, B did disappear, A did appear
//   present B on A:  A will disappear, B will appear, B did appear, A did disappear
//   dismiss B:       B will disappear, A will appear, A did appear, B did disappear
// B presented over the full screen (ModalPresentationStyle::OverFullScreen,
// a share sheet) leaves A on screen beneath: A neither disappears when B is
// presented nor appears again when B is dismissed.
// Each call comes once per transition; a controller already appearing or
// appeared receives no second will-appear. A container forwards its own
// calls to its children whose views it shows (containment).
//
// A controller whose view is laid out receives viewWillLayoutSubviews and
// viewDidLayoutSubviews around the view's layoutSubviews.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/files/Bundle.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Responder.h"
#include "platform/ui/core/View.h"

namespace ui {

class NavigationController;

// Which edges of the screen a controller's view extends under (bars).
enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1u << 0,
    RectEdgeLeft = 1u << 1,
    RectEdgeBottom = 1u << 2,
    RectEdgeRight = 1u << 3,
    RectEdgeAll = 15,
};

enum class ModalPresentationStyle : int {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    OverFullScreen = 5
};

// The orientations of the interface (the screen's top edge up, upside
// down, or turned to either side), and masks of them (1 << orientation).
enum class InterfaceOrientation : int { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
    InterfaceOrientationMaskLandscapeRight = 1u << 3,
    InterfaceOrientationMaskLandscapeLeft = 1u << 4,
    InterfaceOrientationMaskLandscape = (1u << 3) | (1u << 4),
    InterfaceOrientationMaskAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
    InterfaceOrientationMaskAllButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4),
};

class ViewController : public Responder {
    CORE_OBJECT(ViewController)
public:
    // The durations of the transitions, in seconds of the run loop's clock.
    static constexpr double PushDuration = 0.35;
    static constexpr double PresentDuration = 0.4;

    ViewController();
    // `nibName` empty: the file named after the class when the bundle has
    // one. `bundle` null: the main bundle.
    ViewController(std::string nibName, std::shared_ptr<core::Bundle> bundle);
    ~ViewController() override;

    const std::string& nibName() const { return nibName_; }
    const std::shared_ptr<core::Bundle>& nibBundle() const { return nibBundle_; }

    // ---- the view ----------------------------------------------------------
    // Loads the view on first use.
    const core::Ref<View>& view();
    void setView(core::Ref<View> view);
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    // Loads the view now when it is not loaded.
    void loadViewIfNeeded();
    // Makes the view: from the interface file, or a plain view of the
    // screen's size. Override to make it by code (set it with setView).
    virtual void loadView();
    virtual void viewDidLoad() {}

    // ---- appearance ----------------------------------------------------------
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // Starts or ends an appearance transition by hand (containers use these).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Whether the controller's view is on screen (appeared or appearing).
    bool isViewVisible() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // ---- title, editing, bars ------------------------------------------------
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    void setEditing(bool editing) { setEditing(editing, false); }
    const core::Ref<NavigationItem>& navigationItem();
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    // True (the default): inside a navigation controller, a scroll view that
    // is this controller's view and extends under the bars gets a top
    // content inset down to the bar's bottom (the status bar's with the bar
    // hidden), so that its content starts below the bar.
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool value) { adjustsScrollViewInsets_ = value; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // The orientation questions a container asks the screen it shows. The
    // hosts draw a phone held upright and never turn; the answers tell which
    // screens would allow it. The defaults are those of a phone's screen:
    // it turns, to any side but upside down, and is first shown upright.
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskAllButUpsideDown; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const {
        return InterfaceOrientation::Portrait;
    }
    // The controller whose preferences decide the status bar in this one's
    // place (null: this one decides).
    virtual ViewController* childViewControllerForStatusBarStyle() const { return nullptr; }
    // Applies the preferences of the controller that decides (see above) to
    // the application's status bar. Done when a window's root or a presented
    // controller has appeared.
    void setNeedsStatusBarAppearanceUpdate();

    // ---- containment ---------------------------------------------------------
    ViewController* parentViewController() const;
    const std::vector<core::Ref<ViewController>>& childViewControllers() const { return children_; }
    // Adds `child` (calling its willMoveToParentViewController(this)); the
    // caller then adds the child's view and calls didMoveToParentViewController.
    void addChildViewController(const core::Ref<ViewController>& child);
    // Removes from the parent (the caller calls willMoveToParentViewController(null) first).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    // The children that receive this controller's appearance calls: those
    // whose views are in this controller's view tree. Containers that show
    // one child at a time override it.
    virtual std::vector<ViewController*> childViewControllersForAppearance() const;
    NavigationController* navigationController() const;

    // ---- modal presentation --------------------------------------------------
    // What this controller, or one of its containers, presents.
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
    // Shows `controller` over this one (or over the outermost container of
    // this one), covering the window; `completion` runs once it is shown.
    void presentViewController(const core::Ref<ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Dismisses what this controller (or its outermost container) presents,
    // or, when neither presents anything, this controller itself;
    // `completion` runs once it is gone.
    void dismissViewController(bool animated, std::function<void()> completion = nullptr);

    // ---- responder chain -----------------------------------------------------
    Responder* nextResponder() const override;
    Window* responderWindow() const override;
    // Key::Back on a controller presented (the outermost one, not a child
    // of another) dismisses it, as its close button does. A subclass that
    // takes keys calls this for those it leaves.
    bool pressKey(const KeyPress& press) override;
    // A screen becomes the first responder to hear the remote-control
    // events (a player); it never takes the keyboard from a text input of
    // its window: while one has it, the answer is false, and the events
    // come up the input's chain to the application and its delegate.
    bool becomeFirstResponder() override;

protected:
    // Lays out what the controller's view holds, after the view itself.
    friend class View;
    friend class NavigationController;
    void viewLayoutWillRun();
    void viewLayoutDidRun();
    // Places the views a container shows (the navigation bar and the top
    // controller's view), after viewWillLayoutSubviews.
    virtual void layoutContainedViews() {}

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    friend class Window;
    void viewWillMoveToWindow(Window* window);
    void viewDidMoveToWindow(Window* window);
    bool receivesWindowAppearance() const;
    void finishPresentation(const core::Ref<ViewController>& presented, ViewController* host, bool animated,
                            std::function<void()> completion);
    void finishDismissal(const core::Ref<ViewController>& presented, bool animated, std::function<void()> completion);

    std::string nibName_;
    std::shared_ptr<core::Bundle> nibBundle_;
    core::Ref<View> view_;
    std::vector<core::Ref<core::Object>> nibObjects_;
    std::string title_;
    bool editing_ = false;
    core::Ref<NavigationItem> navigationItem_;
    unsigned edgesForExtendedLayout_ = RectEdgeAll;
    bool adjustsScrollViewInsets_ = true;
    // The part of its view's top insets that the navigation controller added.
    double adjustedTopInset_ = 0;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;

    ViewController* parent_ = nullptr;
    std::vector<core::Ref<ViewController>> children_;
    core::Ref<ViewController> presented_;
    ViewController* presenting_ = nullptr;

    Appearance appearance_ = Appearance::Disappeared;
    bool transitionAnimated_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool loadingView_ = false;
    bool pendingWindowEnd_ = false;
};

}  // namespace ui
