#pragma once
// ui::NavigationController: a stack of view controllers, the top one shown
// under a navigation bar. Push and pop run the appearance calls in the order
// ViewController.h gives, with the did-calls after the transition (0.35 s of
// the run loop's clock when animated, at once otherwise). The delegate hears
// will-show before and did-show after each change of the top controller.
//
// Layout: the bar sits at the top under the status bar (y = 20, 44 points
// high); the top controller's view fills the rest of the navigation view, or
// the whole of it when the controller extends under a translucent bar.

#include <functional>
#include <vector>

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& navigationController, ViewController& viewController,
                                        bool animated) {}
    virtual void didShowViewController(NavigationController& navigationController, ViewController& viewController,
                                       bool animated) {}
};

class NavigationController : public ViewController {
    CORE_OBJECT(NavigationController)
public:
    NavigationController();
    explicit NavigationController(const core::Ref<ViewController>& rootViewController);

    const std::vector<core::Ref<ViewController>>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<core::Ref<ViewController>>& controllers, bool animated);
    ViewController* topViewController() const;
    // The top controller, or what it presents.
    ViewController* visibleViewController() const;

    void pushViewController(const core::Ref<ViewController>& controller, bool animated);
    // Answers the popped controller (null when only the root is left).
    core::Ref<ViewController> popViewController(bool animated);
    std::vector<core::Ref<ViewController>> popToRootViewController(bool animated);
    std::vector<core::Ref<ViewController>> popToViewController(ViewController* controller, bool animated);

    // Key::Back with a screen below the top one goes back to it as the
    // bar's back button does: the top controller's "back:" action where it
    // answers it (a screen's own back button), else a pop. Pressed while a
    // screen slides in or out, it is taken once that screen is in place.
    bool pressKey(const KeyPress& press) override;

    const core::Ref<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }

    // Held weakly (a delegate).
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    // Whether a push or pop is running (a second one waits for its end).
    bool isTransitioning() const { return transitioning_; }

    void loadView() override;
    std::vector<ViewController*> childViewControllersForAppearance() const override;
    // The bar's duration of hiding and showing when animated.
    static constexpr double BarHideShowDuration = 0.2;

    // The frame the top controller's view gets.
    gfx::Rect contentFrameFor(const ViewController& controller) const;
    void layoutNavigationView();

protected:
    void layoutContainedViews() override;
    // The application's status bar showing or hiding moves the bar and the
    // top controller's view on the next layout pass.
    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

private:
    void transition(ViewController* from, const core::Ref<ViewController>& to, bool animated, bool pushing,
                    std::vector<core::Ref<ViewController>> removed);
    void updateBarItems();
    // The way back of Key::Back, now.
    void goBack();
    // Gives the top controller's view its frame and, when the controller
    // asks for it, a scroll view's top insets down to the bars' bottom.
    void placeContentView(ViewController& controller);

    core::Ref<NavigationBar> navigationBar_;
    bool navigationBarHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    bool transitioning_ = false;
    bool backPending_ = false;  // a way back asked during a transition
    std::vector<std::function<void()>> pendingOperations_;
};

}  // namespace ui
