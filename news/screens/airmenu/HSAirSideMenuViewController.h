#pragma once
// HSAirSideMenuViewController: a container that shows one centre screen full
// size and, on request, a menu screen on its left in three dimensions: the
// centre is replaced by a still picture of itself (airImageView), which turns
// away to the right and backwards about its right edge while the menu slides
// and turns into place beside it. A swipe to the left or a tap on the
// picture brings the live centre back. It knows nothing of news: any pair of
// screens will do.
//
//   auto container = HSAirSideMenuViewController::initWithRootViewController(home);
//   container->setLeftViewController(menu);           // before the view loads
//   container->showLeftViewFromViewController(home.get(), nullptr);
//   container->showCenterViewOnComplete(nullptr);
//
// The turn takes 0.4 s of the run loop's clock. Its end values are known at
// once (turnProgress() jumps to the target when the turn finishes, and
// ui::Animator::finishAll() finishes it); between, a timer at 60 frames a
// second moves the layers' 3D transforms, which the toolkit draws through
// the perspective (m34 = -1/600) of the content and right views. A turn is
// one number, its progress from 0 (centre shown) to 1 (menu shown), so that
// a show while the menu shows, or two shows in a row, place the picture
// where one show does: the moves never add up.
//
// Main thread only.

#include <functional>
#include <memory>

#include "platform/core/threads/Timer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/GestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "news/screens/airmenu/HSAirSideMenuViewControllerDelegate.h"

class HSAirSideMenuViewController;

class HSAirSideMenuViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
    CORE_OBJECT(HSAirSideMenuViewController)
public:
    using Completion = std::function<void()>;

    static constexpr double MenuWidth = 220.0;
    static constexpr double TurnDuration = 0.4;
    // The perspective of the content and right views (m34).
    static constexpr double Perspective = -1.0 / 600.0;
    // What a full show moves: the picture turns by -25 degrees about the y
    // axis, the right view goes (180, 0, -150), the menu comes from
    // (-50, 0, 0) turned by -5 degrees.
    static constexpr double AirImageAngle = -0.43633232;
    static constexpr double RightTranslationX = 180.0;
    static constexpr double RightTranslationZ = -150.0;
    static constexpr double MenuTranslationX = -50.0;
    static constexpr double MenuAngle = -0.08726646;
    static constexpr double FramesPerSecond = 60.0;

    static core::Ref<HSAirSideMenuViewController> initWithRootViewController(const core::Ref<ui::ViewController>& root);
    HSAirSideMenuViewController();
    ~HSAirSideMenuViewController() override;

    std::shared_ptr<HSAirSideMenuViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<HSAirSideMenuViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const core::Ref<ui::ViewController>& centerViewController() const { return center_; }
    // The menu screen; a subclass may answer its own.
    virtual core::Ref<ui::ViewController> leftViewController() { return left_; }
    void setLeftViewController(core::Ref<ui::ViewController> left) { left_ = std::move(left); }

    const core::Ref<ui::View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(core::Ref<ui::View> view);
    const core::Ref<ui::View>& wrapperView();
    const core::Ref<ui::View>& contentView();
    core::Ref<ui::View> leftView();
    const core::Ref<ui::View>& rightView();
    const core::Ref<ui::ImageView>& airImageView();

    // Makes `controller` the live centre, on top of the container's view
    // (nothing for null).
    void bringCenterViewControllerToTop(const core::Ref<ui::ViewController>& controller);
    void switchToViewController(const core::Ref<ui::ViewController>& controller) {
        bringCenterViewControllerToTop(controller);
    }
    // Shows the menu over a picture of `from` (which leaves the container).
    void showLeftViewFromViewController(ui::ViewController* from, Completion complete);
    // Hides the menu and puts the live centre back.
    void showCenterViewOnComplete(Completion complete);
    void handleSwipeOnAirImageView(core::Object* sender);
    void handleTapOnAirImageView(core::Object* sender);
    // F10 or the menu key shows the menu (the keyboard focus on its first
    // control) or hides it; going back (Escape...) hides it.
    bool pressKey(const ui::KeyPress& press) override;
    // `view`'s layer as an image of its bounds' size at the main screen's
    // scale, not opaque (null for no view).
    static gfx::ImagePtr imageWithView(ui::View* view);

    // 0 with the centre shown, 1 with the menu shown, between while turning.
    double turnProgress() const { return progress_; }
    bool isTurning() const { return static_cast<bool>(ticker_); }
    const core::Ref<ui::SwipeGestureRecognizer>& swipeGestureRecognizer() const { return swipe_; }
    const core::Ref<ui::TapGestureRecognizer>& tapGestureRecognizer() const { return tap_; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // The tap waits for the swipe to fail: it begins only while the swipe
    // has not recognised.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

protected:
    // The layers' transforms and the menu's opacity at `progress`.
    void applyTurn(double progress);

private:
    void setupAnimation();
    void placeCenterView();
    void startTurn(double from, double to, std::function<void()> done);
    void tick();
    core::Ref<ui::View> makeFullView();

    std::weak_ptr<HSAirSideMenuViewControllerDelegate> delegate_;
    core::Ref<ui::ViewController> center_;
    core::Ref<ui::ViewController> left_;
    core::Ref<ui::View> backgroundView_;
    core::Ref<ui::View> wrapperView_;
    core::Ref<ui::View> contentView_;
    core::Ref<ui::View> rightView_;
    core::Ref<ui::ImageView> airImageView_;
    core::Ref<ui::SwipeGestureRecognizer> swipe_;
    core::Ref<ui::TapGestureRecognizer> tap_;

    double progress_ = 0;
    double turnFrom_ = 0;
    double turnTo_ = 0;
    double turnStart_ = 0;
    unsigned long turnId_ = 0;
    std::shared_ptr<core::Timer> ticker_;
};

// ---- any screen's way to its container and to a swipe of its own -----------

// The first parent upwards, from the screen's parent, that is an air side
// menu container; null when there is none (never the screen itself).
HSAirSideMenuViewController* airViewController(const ui::ViewController& controller);
// The screen's swipe-to-the-right recogniser, made on first use and kept
// with the screen; its action calls the screen's stored handler.
core::Ref<ui::SwipeGestureRecognizer> airSideMenuSwipeGestureRecognizer(ui::ViewController& controller);
// With a handler: the recogniser moves to the screen's navigation
// controller's view (else the screen's own view) and the handler is kept.
// With an empty one: the recogniser only leaves its view; the handler kept
// before stays.
void setAirSideMenuSwipeHander(ui::ViewController& controller, std::function<void()> handler);
std::function<void()> airSideMenuSwipeHander(const ui::ViewController& controller);
