/*
 * Implements the base view controller. Its view loads lazily from an interface file named after
 * the class (or a given name), falling back to a plain full-screen view, and the view is linked
 * back to the controller. Appearance steps through Appearing, Appeared, Disappearing and
 * Disappeared. begin/endAppearanceTransition pass each step to children whose views lie inside
 * this view, and window moves drive a transition when no container or presentation does.
 * Containment keeps children_ with raw parent_ pointers, and modal presentation links an outermost
 * container's presented_ to the presented controller's presenting_, with beingPresented_ and
 * beingDismissed_ marking transitions in flight.
 */
#include "platform/ui/controllers/ViewController.h"

#include <algorithm>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/StatusBarPreference.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/MainThread.h"

namespace ui {

namespace {

// The file name that stands for a class: its name without a namespace
// ("ui::ViewController" -> "ViewController").
std::string nibNameForClass(const core::Class& cls) {
    const std::string& name = cls.name();
    // rfind takes the last separator, so every namespace level is dropped; a name with none is
    // used whole.
    std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName, std::shared_ptr<core::Bundle> bundle)
    : nibName_(std::move(nibName)), nibBundle_(std::move(bundle)) {}

ViewController::~ViewController() {
    // The view, children and presented controller hold raw pointers to this controller; each is
    // cleared only while it still points here, so one taken over by another controller keeps its
    // link.
    if (view_ && view_->viewControllerRaw_ == this) view_->viewControllerRaw_ = nullptr;
    for (auto& child : children_)
        if (child->parent_ == this) child->parent_ = nullptr;
    if (presented_ && presented_->presenting_ == this) presented_->presenting_ = nullptr;
}

// ---- the view ------------------------------------------------------------------

const core::Ref<View>& ViewController::view() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (!view_) {
        // loadingView_ catches a view() call from inside loadView, which would otherwise recurse
        // into loadView.
        CORE_ASSERT(!loadingView_, "the view of %s was asked for while it loads", className().c_str());
        loadingView_ = true;
        loadView();
        loadingView_ = false;
        // viewDidLoad runs only after loadView has set a view, and only once, since view_ stays
        // set afterwards.
        CORE_ASSERT(view_ != nullptr, "%s: loadView made no view", className().c_str());
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(core::Ref<View> view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (view_ == view) return;
    // The old view is detached only if it still belongs to this controller.
    if (view_ && view_->viewControllerRaw_ == this) {
        view_->viewControllerRaw_ = nullptr;
        view_->viewController_.reset();
    }
    view_ = std::move(view);
    if (view_) {
        view_->viewControllerRaw_ = this;
        view_->viewController_ = std::static_pointer_cast<ViewController>(weakRef().lock());
    }
}

void ViewController::loadViewIfNeeded() { view(); }

void ViewController::loadView() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Without a given nib name the class name is tried, and a missing file is then not an error: a
    // plain view sized to the main screen is used instead. A missing file for an explicitly given
    // name fails the assertion.
    std::shared_ptr<core::Bundle> bundle = nibBundle_ ? nibBundle_ : core::Bundle::mainBundle();
    std::string name = nibName_.empty() ? nibNameForClass(objectClass()) : nibName_;
    core::Ref<Nib> nib = Nib::nibWithNibName(name, bundle);
    if (!nib) {
        CORE_ASSERT(nibName_.empty(), "Could not load the interface file \"%s.%s\" in bundle %s", nibName_.c_str(),
                    Nib::FileType, bundle->bundlePath().c_str());
        auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
        view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        setView(view);
        return;
    }
    // Instantiating with this controller as owner is what must set the view through its outlet;
    // the returned objects are kept in nibObjects_.
    nibObjects_ = nib->instantiateWithOwner(this);
    CORE_ASSERT(view_ != nullptr, "%s: the interface file %s did not set the view outlet", className().c_str(),
                nib->fileName().c_str());
}

// ---- appearance --------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // keep holds this controller alive through the callbacks, which may release it.
    auto keep = ref();
    if (appearing) {
        // A second begin in the same direction is ignored, so the window path and a container may
        // both call it without doubling viewWillAppear.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        appearance_ = Appearance::Appearing;
        // The flag is stored because endAppearanceTransition takes none.
        transitionAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (ViewController* child : childViewControllersForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = ref();
    bool animated = transitionAnimated_;
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animated);
        // The screen on top decides the status bar: a window's root, or what is presented.
        Window* window = view_ ? view_->window() : nullptr;
        if (presenting_ != nullptr ||
            (parent_ == nullptr && window != nullptr && window->rootViewController().get() == this))
            setNeedsStatusBarAppearanceUpdate();
        // The children are copied because the callbacks may add or remove children during the
        // loop. Only children still in the matching state are ended, so a child already ended by
        // the window path is skipped.
        auto children = children_;
        for (auto& child : children)
            if (child->appearance_ == Appearance::Appearing) child->endAppearanceTransition();
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animated);
        auto children = children_;
        for (auto& child : children)
            if (child->appearance_ == Appearance::Disappearing) child->endAppearanceTransition();
        // movingFromParent_ clears only when a disappearance ends, while movingToParent_ clears
        // after any end, even one with no transition under way.
        movingFromParent_ = false;
    }
    movingToParent_ = false;
}

bool ViewController::receivesWindowAppearance() const {
    // A child follows its parent unless the parent has fully disappeared, and a presented
    // controller always does. Otherwise only the root of its view's window does.
    if (parent_ != nullptr) return parent_->appearance_ != Appearance::Disappeared;
    if (presenting_ != nullptr) return true;
    Window* window = view_ ? view_->window() : nullptr;
    return window != nullptr && window->rootViewController().get() == this;
}

void ViewController::viewWillMoveToWindow(Window* newWindow) {
    if (newWindow != nullptr) {
        // Coming on screen: the calls come when the window shows it, or
        // from the presentation that puts it there (presentViewController).
        if (beingPresented_ || appearance_ != Appearance::Disappeared || !newWindow->isVisible()) return;
        // During this call view_->window() is still the old window, so the root test uses
        // newWindow; receivesWindowAppearance would look at the old one.
        bool forRoot = parent_ == nullptr && presenting_ == nullptr && newWindow->rootViewController().get() == this;
        if (!forRoot && !receivesWindowAppearance()) return;
        // pendingWindowEnd_ makes viewDidMoveToWindow end only transitions begun here, not those a
        // container or presentation started.
        pendingWindowEnd_ = true;
        beginAppearanceTransition(true, false);
    } else {
        // Leaving the window: what appeared disappears, whoever holds it now
        // (a container may have let the controller go before its view). So
        // does what was still appearing: a container that lets it go in the
        // middle of its parent's transition (a centre replaced while a
        // dismissal runs) would never end that transition for it, and the
        // controller, left appearing, would never appear again.
        if (appearance_ != Appearance::Appeared && appearance_ != Appearance::Appearing) return;
        pendingWindowEnd_ = true;
        beginAppearanceTransition(false, false);
    }
}

void ViewController::viewDidMoveToWindow(Window* window) {
    if (!pendingWindowEnd_) return;
    pendingWindowEnd_ = false;
    endAppearanceTransition();
}

void ViewController::viewLayoutWillRun() {
    viewWillLayoutSubviews();
    // layoutContainedViews runs after the viewWillLayoutSubviews hook, so changes made in that
    // hook are seen by it.
    layoutContainedViews();
}

void ViewController::viewLayoutDidRun() { viewDidLayoutSubviews(); }

// ---- title, editing, bars ----------------------------------------------------------

void ViewController::setTitle(std::string title) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (title == title_) return;
    setProperty("title", title_, std::move(title));
    // The item shows the screen's title: a new title replaces the one it had.
    if (navigationItem_) navigationItem_->setTitle(title_);
    // The bar is redrawn only when the navigation controller's view is already loaded, so a title
    // change never loads it.
    if (NavigationController* nav = navigationController()) {
        if (nav->isViewLoaded()) nav->navigationBar()->setNeedsDisplay();
    }
}

void ViewController::setEditing(bool editing, bool animated) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (editing == editing_) return;
    setProperty("editing", editing_, editing);
}

const core::Ref<NavigationItem>& ViewController::navigationItem() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Created on first use with the current title; setTitle keeps it in step afterwards.
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    const ViewController* decider = this;
    // Follows childViewControllerForStatusBarStyle to the controller that decides. The walk stops
    // at null, at a controller naming itself, or after 16 steps, so a cycle cannot loop forever.
    // For example, a root naming a child that names null makes the child decide.
    for (int depth = 0; depth < 16; ++depth) {
        const ViewController* next = decider->childViewControllerForStatusBarStyle();
        if (next == nullptr || next == decider) break;
        decider = next;
    }
    auto& app = Application::sharedApplication();
    app->setStatusBarStyle(decider->preferredStatusBarStyle());
    detail::setPreferredStatusBarHidden(decider->prefersStatusBarHidden());
}

// ---- containment -------------------------------------------------------------------

ViewController* ViewController::parentViewController() const { return parent_; }

void ViewController::addChildViewController(const core::Ref<ViewController>& child) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Null, self and an existing child are ignored, and a child of another controller is taken
    // from it first. So children_ never lists a controller twice, and each controller has at most
    // one parent.
    if (!child || child.get() == this || child->parent_ == this) return;
    if (child->parent_ != nullptr) child->removeFromParentViewController();
    // willMoveToParentViewController comes before the child is listed;
    // didMoveToParentViewController is left to the caller, and showPage in PageViewController
    // sends it.
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
    // Stays set until the child's next endAppearanceTransition.
    child->movingToParent_ = true;
}

void ViewController::removeFromParentViewController() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    ViewController* parent = parent_;
    if (parent == nullptr) return;
    // The parent's list may hold the last reference, so keep holds this controller alive through
    // didMoveToParentViewController.
    auto keep = ref();
    auto& list = parent->children_;
    // willMoveToParentViewController(nullptr) is not sent here; hidePage in PageViewController
    // sends it before calling.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; }), list.end());
    parent_ = nullptr;
    movingFromParent_ = false;
    didMoveToParentViewController(nullptr);
}

std::vector<ViewController*> ViewController::childViewControllersForAppearance() const {
    std::vector<ViewController*> out;
    if (!view_) return out;
    for (const auto& child : children_)
        if (child->isViewLoaded() && child->view_ != view_ && child->view_->isDescendantOfView(view_.get()))
            out.push_back(child.get());
    return out;
}

NavigationController* ViewController::navigationController() const {
    // The walk starts at the parent, so a navigation controller never finds itself.
    for (ViewController* c = parent_; c != nullptr; c = c->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(c)) return nav;
    return nullptr;
}

// ---- modal presentation ------------------------------------------------------------

ViewController* ViewController::presentedViewController() const {
    // What this controller or one of its containers presents.
    for (const ViewController* c = this; c != nullptr; c = c->parent_)
        if (c->presented_) return c->presented_.get();
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    // Walks up the containers, matching presentViewController's hosting by the outermost
    // container; the first link found answers.
    for (const ViewController* c = this; c != nullptr; c = c->parent_)
        if (c->presenting_ != nullptr) return c->presenting_;
    return nullptr;
}

void ViewController::presentViewController(const core::Ref<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (!controller) return;
    // The outermost container hosts the presentation and presents at most one controller at a
    // time; a second request is logged and dropped without its completion.
    ViewController* host = this;
    while (host->parent_ != nullptr) host = host->parent_;
    if (host->presented_) {
        CORE_LOG("%s is already presenting %s: %s is not presented", host->className().c_str(),
                 host->presented_->className().c_str(), controller->className().c_str());
        return;
    }
    Window* window = host->view_ ? host->view_->window() : nullptr;
    // A host whose view is in no window cannot present; the request is logged and dropped.
    if (window == nullptr) {
        CORE_LOG("%s is not in a window: %s is not presented", host->className().c_str(),
                 controller->className().c_str());
        return;
    }
    // keepHost keeps the host alive until finish, which may run later.
    auto keepHost = std::static_pointer_cast<ViewController>(host->ref());
    host->presented_ = controller;
    controller->presenting_ = host;
    // Set before the view enters the window, so viewWillMoveToWindow leaves the appearance calls
    // to this method.
    controller->beingPresented_ = true;
    const core::Ref<View>& view = controller->view();
    view->setFrame(window->bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);

    // Over the full screen, the host stays on screen beneath: it neither
    // disappears nor appears again (a share sheet over a player that plays).
    bool over = controller->modalPresentationStyle_ == ModalPresentationStyle::OverFullScreen;
    // The view is in the window when the controller will appear, so that a
    // field can take the keyboard there.
    if (!over) host->beginAppearanceTransition(false, animated);
    window->addSubview(view);
    controller->beginAppearanceTransition(true, animated);

    auto finish = [keepHost, controller, animated, over, completion = std::move(completion)] {
        controller->endAppearanceTransition();
        // The host's view leaves only once the presented view covers it. The host is already
        // disappearing then, so its window move starts nothing new.
        if (!over && keepHost->view_ && keepHost->view_->superview() != nullptr) keepHost->view_->removeFromSuperview();
        if (!over) keepHost->endAppearanceTransition();
        controller->beingPresented_ = false;
        if (completion) completion();
    };
    if (animated) {
        // An animated presentation finishes after PresentDuration through the shared animator;
        // otherwise it finishes before this method returns.
        Animator::shared().after(PresentDuration, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (!presented_) {
        // A controller inside containers presents from its outermost
        // container (see presentViewController), so what that container
        // presents is what this controller dismisses.
        ViewController* outermost = this;
        while (outermost->parent_ != nullptr) outermost = outermost->parent_;
        if (outermost != this && outermost->presented_)
            return outermost->dismissViewController(animated, std::move(completion));
        // Nothing presented here: dismiss this controller (or its outermost
        // container) from what presents it.
        for (ViewController* c = this; c != nullptr; c = c->parent_)
            if (c->presenting_ != nullptr)
                return c->presenting_->dismissViewController(animated, std::move(completion));
        CORE_LOG("%s presents nothing and is not presented", className().c_str());
        return;
    }
    auto keepHost = std::static_pointer_cast<ViewController>(ref());
    core::Ref<ViewController> presented = presented_;
    // What the presented controller presents goes first, at once.
    if (presented->presented_) presented->dismissViewController(false, nullptr);

    Window* window = presented->view_ ? presented->view_->window() : nullptr;
    presented->beingDismissed_ = true;
    bool over = presented->modalPresentationStyle_ == ModalPresentationStyle::OverFullScreen;
    presented->beginAppearanceTransition(false, animated);
    // The host begins appearing before its view goes back in the window, so the window path sees
    // it already appearing and starts no second transition.
    if (!over) beginAppearanceTransition(true, animated);
    // Unless the presentation was over the full screen, the host's view left the window when
    // presentation finished. Here it returns beneath the presented view, sized to the window.
    if (window != nullptr && view_ && view_->window() != window) {
        view_->setFrame(window->bounds());
        window->insertSubviewBelow(view_, presented->view_.get());
    }

    auto finish = [keepHost, presented, over, completion = std::move(completion)] {
        // The presented view leaves while already disappearing, so its window move starts nothing.
        if (presented->view_) presented->view_->removeFromSuperview();
        if (!over) keepHost->endAppearanceTransition();
        presented->endAppearanceTransition();
        presented->beingDismissed_ = false;
        // presented_ is cleared only if it still names this presented controller.
        if (keepHost->presented_ == presented) keepHost->presented_.reset();
        presented->presenting_ = nullptr;
        if (completion) completion();
    };
    if (animated) {
        Animator::shared().after(PresentDuration, std::move(finish));
    } else {
        finish();
    }
}

// ---- responder chain ---------------------------------------------------------------

Responder* ViewController::nextResponder() const {
    // Events climb from the view's superview, then to the parent, then the presenter, and last the
    // window.
    if (view_ && view_->superview() != nullptr) return view_->superview();
    if (parent_ != nullptr) return parent_;
    if (presenting_ != nullptr) return presenting_;
    if (view_ && view_->window() != nullptr) return view_->window();
    return nullptr;
}

Window* ViewController::responderWindow() const { return view_ ? view_->window() : nullptr; }

bool ViewController::becomeFirstResponder() {
    // A text input other than this controller keeps first-responder status, so a controller cannot
    // take the focus from a field being typed in; false means refused.
    if (Window* window = responderWindow())
        if (Responder* current = window->firstResponder();
            current != nullptr && current != this && current->isTextInput())
            return false;
    return Responder::becomeFirstResponder();
}

bool ViewController::pressKey(const KeyPress& press) {
    // Back dismisses, with animation, only a top-level presented controller that has nothing
    // presented over it; otherwise the key is left unhandled.
    if (press.key != Key::Back || parentViewController() != nullptr || presentingViewController() == nullptr ||
        presentedViewController() != nullptr)
        return false;
    dismissViewController(true);
    return true;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ViewController, ui::Responder, [](core::ClassBuilder<ui::ViewController>& c) {
    using ui::ViewController;
    c.property(
        "view", "UIView",
        [](const core::Object& o) {
            // view() may load the view and is not const, hence the const_cast on the getter's
            // object.
            auto& self = const_cast<ViewController&>(static_cast<const ViewController&>(o));
            return core::Value(std::static_pointer_cast<core::Object>(self.view()));
        },
        [](core::Object& o, const core::Value& v) { static_cast<ViewController&>(o).setView(v.objectAs<ui::View>()); });
    c.property("title", &ViewController::title, &ViewController::setTitle);
    // The cast picks the one-argument setEditing overload as the property setter.
    c.property("editing", &ViewController::isEditing,
               static_cast<void (ViewController::*)(bool)>(&ViewController::setEditing));
})
