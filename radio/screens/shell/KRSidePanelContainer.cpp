#include "radio/screens/shell/KRSidePanelContainer.h"

#include "platform/ui/core/Window.h"

#include <algorithm>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "radio/screens/base/KRLocalized.h"

CORE_DEFINE_CLASS(KRSidePanelContainer, ui::ViewController, [](core::ClassBuilder<KRSidePanelContainer>& c) {
    ui::registerAction(c, "toggleLeftPanel:", &KRSidePanelContainer::toggleLeftPanel);
    ui::registerAction(c, "handlePan:", &KRSidePanelContainer::handlePan);
    ui::registerAction(c, "handleTap:", &KRSidePanelContainer::handleTap);
})

KRSidePanelContainer::KRSidePanelContainer() = default;
KRSidePanelContainer::~KRSidePanelContainer() = default;

namespace {
constexpr double kCenterShadowOpacity = 0.6;
}  // namespace

void KRSidePanelContainer::setLeftFixedWidth(double width) {
    leftFixedWidth_ = std::max(0.0, width);
    if (isViewLoaded()) placePanels();
}

void KRSidePanelContainer::resizeLeftPanel() {
    if (!leftPanel_ || !leftPanel_->isViewLoaded() || !leftContainer_) return;
    gfx::Rect frame = leftContainer_->bounds();
    frame.size.width = leftFixedWidth_;
    leftPanel_->view()->setFrame(frame);
}

void KRSidePanelContainer::loadView() {
    gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
    auto root = std::make_shared<ui::View>(bounds);
    root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->setBackgroundColor(gfx::Color::black());
    leftContainer_ = std::make_shared<ui::View>(gfx::Rect{0, 0, leftFixedWidth_, bounds.size.height});
    leftContainer_->setAutoresizingMask(ui::AutoresizingFlexibleHeight);
    centerContainer_ = std::make_shared<ui::View>(bounds);
    centerContainer_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The centre casts a shadow on the left panel while it is aside.
    centerContainer_->layer()->setShadowColor(gfx::Color::black());
    centerContainer_->layer()->setShadowOpacity(0);  // while it covers the window (placeCenter)
    centerContainer_->layer()->setShadowRadius(6);
    centerContainer_->layer()->setShadowOffset({-2, 0});
    root->addSubview(leftContainer_);
    root->addSubview(centerContainer_);

    auto self = std::static_pointer_cast<core::Object>(shared_from_this());
    auto delegate = std::static_pointer_cast<KRSidePanelContainer>(shared_from_this());
    pan_ = std::make_shared<ui::PanGestureRecognizer>(self, "handlePan:");
    pan_->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(
        std::static_pointer_cast<ui::GestureRecognizerDelegate>(delegate)));
    centerContainer_->addGestureRecognizer(pan_);
    tap_ = std::make_shared<ui::TapGestureRecognizer>(self, "handleTap:");
    tap_->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(
        std::static_pointer_cast<ui::GestureRecognizerDelegate>(delegate)));
    centerContainer_->addGestureRecognizer(tap_);
    setView(root);

    for (const auto& panel : {leftPanel_, centerPanel_}) {
        if (!panel) continue;
        auto& container = panel == leftPanel_ ? leftContainer_ : centerContainer_;
        panel->view()->setFrame(container->bounds());
        panel->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        container->addSubview(panel->view());
    }
    resizeLeftPanel();
}

void KRSidePanelContainer::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    placePanels();
}

void KRSidePanelContainer::placePanels() {
    if (!isViewLoaded()) return;
    gfx::Rect bounds = view()->bounds();
    leftContainer_->setFrame({0, 0, leftFixedWidth_, bounds.size.height});
    resizeLeftPanel();
    placeCenter(state_ == State::LeftVisible ? leftFixedWidth_ : 0);
}

void KRSidePanelContainer::placeCenter(double x) {
    gfx::Rect bounds = view()->bounds();
    centerContainer_->setFrame({x, 0, bounds.size.width, bounds.size.height});
    // The centre's screens fill it opaquely: its shadow is that of its
    // bounds, one blurred rectangle kept by shape, rather than a picture of
    // the whole screen drawn offscreen again at each change of its content.
    gfx::Rect shape{{0, 0}, bounds.size};
    const auto& layer = centerContainer_->layer();
    if (!layer->shadowPath() || layer->shadowPath()->bounds() != shape) layer->setShadowPath(gfx::Path::rect(shape));
    if (x != 0) showCenterShadow(true);
}

// Covering the whole window, the centre hides its own shadow: none is drawn
// until it moves aside, and it goes once the centre is back in place.
void KRSidePanelContainer::showCenterShadow(bool shown) {
    double opacity = shown ? kCenterShadowOpacity : 0;
    const auto& layer = centerContainer_->layer();
    if (layer->shadowOpacity() != opacity) layer->setShadowOpacity(opacity);
}

void KRSidePanelContainer::setLeftPanel(core::Ref<ui::ViewController> panel) {
    if (panel == leftPanel_) return;
    if (leftPanel_) {
        leftPanel_->willMoveToParentViewController(nullptr);
        if (leftPanel_->isViewLoaded()) leftPanel_->view()->removeFromSuperview();
        leftPanel_->removeFromParentViewController();
    }
    leftPanel_ = std::move(panel);
    if (!leftPanel_) return;
    addChildViewController(leftPanel_);
    if (isViewLoaded()) {
        leftPanel_->view()->setFrame(leftContainer_->bounds());
        leftPanel_->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        leftContainer_->addSubview(leftPanel_->view());
        resizeLeftPanel();
    }
    leftPanel_->didMoveToParentViewController(this);
}

void KRSidePanelContainer::setCenterPanel(core::Ref<ui::ViewController> panel) {
    if (panel == centerPanel_) {
        // The same navigation controller may hold a new root (a video
        // channel replaces the one before): it gets the menu button too.
        placeMenuButton();
        showCenterPanelAnimated(true);
        return;
    }
    if (centerPanel_) {
        centerPanel_->willMoveToParentViewController(nullptr);
        if (centerPanel_->isViewLoaded()) centerPanel_->view()->removeFromSuperview();
        centerPanel_->removeFromParentViewController();
    }
    centerPanel_ = std::move(panel);
    if (centerPanel_) {
        addChildViewController(centerPanel_);
        if (isViewLoaded()) {
            centerPanel_->view()->setFrame(centerContainer_->bounds());
            centerPanel_->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
            centerContainer_->addSubview(centerPanel_->view());
        }
        centerPanel_->didMoveToParentViewController(this);
        placeMenuButton();
    }
    showCenterPanelAnimated(true);
}

void KRSidePanelContainer::placeMenuButton() {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(centerPanel_);
    if (!navigation || navigation->viewControllers().empty()) return;
    const auto& root = navigation->viewControllers().front();
    if (!root->navigationItem()->leftBarButtonItems().empty()) return;
    if (auto button = leftButtonForCenterPanel()) root->navigationItem()->setLeftBarButtonItem(button);
}

core::Ref<ui::BarButtonItem> KRSidePanelContainer::leftButtonForCenterPanel() {
    return ui::BarButtonItem::withTitle("Menu", ui::BarButtonItemStyle::Plain,
                                        std::static_pointer_cast<core::Object>(shared_from_this()), "toggleLeftPanel:");
}

void KRSidePanelContainer::toggleLeftPanel(core::Object*) {
    if (state_ == State::LeftVisible)
        showCenterPanelAnimated(true);
    else
        showLeftPanelAnimated(true);
}

bool KRSidePanelContainer::pressKey(const ui::KeyPress& press) {
    if (!isViewLoaded() || view()->window() == nullptr) return ui::ViewController::pressKey(press);
    ui::Window* window = view()->window();
    bool open = state_ == State::LeftVisible;
    if (press.key == ui::Key::Menu && !open && leftPanel_) {
        showLeftPanelAnimated(true);
        // The panel's places are the model's at once: its first control takes the focus.
        // (not a search field: the keyboard in it would begin a search)
        for (ui::View* stop : window->focusStopsIn(*leftContainer_))
            if (!stop->isTextInput()) {
                window->setFocusedView(stop);
                break;
            }
        return true;
    }
    if ((press.key == ui::Key::Menu || press.key == ui::Key::Back) && open) {
        showCenterPanelAnimated(true);
        return true;
    }
    return ui::ViewController::pressKey(press);
}

void KRSidePanelContainer::showLeftPanelAnimated(bool animated) {
    state_ = State::LeftVisible;
    settle(animated);
}

void KRSidePanelContainer::showCenterPanelAnimated(bool animated) {
    state_ = State::CenterVisible;
    settle(animated);
}

// Slides the centre to the state's place; the centre's screens take no
// touches while the left panel shows (the tap on the centre closes it).
void KRSidePanelContainer::settle(bool animated) {
    if (!isViewLoaded()) return;
    bool open = state_ == State::LeftVisible;
    if (centerPanel_ && centerPanel_->isViewLoaded()) centerPanel_->view()->setUserInteractionEnabled(!open);
    // While the menu shows, the centre beside it is what closes it (a tap,
    // or Return on it); the keyboard leaves a menu that slides away, so
    // that the next key acts on the screen that shows.
    centerContainer_->setAccessibilityLabel(open ? localized("Fermer le menu") : std::string());
    if (ui::Window* window = view()->window(); window && !open)
        if (ui::View* focused = window->focusedView(); focused && focused->isDescendantOfView(leftContainer_.get()))
            window->setFocusedView(nullptr);
    double target = open ? leftFixedWidth_ : 0;
    if (open) showCenterShadow(true);
    if (!animated) {
        placeCenter(target);
        if (!open) showCenterShadow(false);
        return;
    }
    double distance = std::abs(centerContainer_->frame().origin.x - target);
    double duration = leftFixedWidth_ > 0 ? SlideDuration * std::min(1.0, distance / leftFixedWidth_) : 0;
    std::weak_ptr<KRSidePanelContainer> weak = std::static_pointer_cast<KRSidePanelContainer>(shared_from_this());
    ui::View::animate(
        duration,
        [weak, target] {
            if (auto self = weak.lock()) self->placeCenter(target);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (self && self->state_ == State::CenterVisible && self->centerContainer_->frame().origin.x == 0)
                self->showCenterShadow(false);
        });
}

bool KRSidePanelContainer::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    // A tap on the centre only closes the drawer; it never reaches a centre
    // screen while the drawer is open, and does nothing while it is closed.
    if (&recognizer == tap_.get()) return state_ == State::LeftVisible;
    if (&recognizer == pan_.get()) {
        gfx::Point velocity = pan_->velocityInView(view().get());
        return std::abs(velocity.x) >= std::abs(velocity.y);
    }
    return true;
}

void KRSidePanelContainer::handleTap(core::Object*) {
    if (state_ == State::LeftVisible) showCenterPanelAnimated(true);
}

void KRSidePanelContainer::handlePan(core::Object*) {
    switch (pan_->state()) {
        case ui::GestureRecognizerState::Began:
            panStartX_ = centerContainer_->frame().origin.x;
            break;
        case ui::GestureRecognizerState::Changed: {
            double x = panStartX_ + pan_->translationInView(view().get()).x;
            placeCenter(std::clamp(x, 0.0, leftFixedWidth_));
            break;
        }
        case ui::GestureRecognizerState::Ended:
        case ui::GestureRecognizerState::Cancelled: {
            double x = centerContainer_->frame().origin.x;
            double velocity = pan_->velocityInView(view().get()).x;
            bool open = std::abs(velocity) > 300 ? velocity > 0 : x > leftFixedWidth_ / 2;
            if (open)
                showLeftPanelAnimated(true);
            else
                showCenterPanelAnimated(true);
            break;
        }
        default:
            break;
    }
}
