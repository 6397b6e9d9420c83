/*
 * Runs one instance's page. initWithInstance stores the instance, the page makers and the instance
 * list, and starts observing the logo's source keys. viewDidLoad then builds the page dots, the
 * bar buttons and the title view, embeds the article list, and starts the banner load.
 * showTitleLogo makes the logo view and its remote controller lazily; observing that controller's
 * loading lets updateTitleName swap the name and the logo. Search, login and ad notices swap bar
 * items, present or dismiss pages, and resize the footer.
 */
#include "news/screens/articles/BCBrivoListArticlesViewController.h"

#include "news/screens/ads/BCAdSettings.h"
#include "news/services/model/BCUser.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "news/screens/base/BCBarButtonItems.h"
#include "news/screens/base/BCFonts.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"

// Registers the selectors that the bar buttons built in viewDidLoad send, so "search:" and
// "openProfile:" reach these methods.
CORE_DEFINE_CLASS(BCBrivoListArticlesViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCBrivoListArticlesViewController>& c) {
                      using C = BCBrivoListArticlesViewController;
                      ui::registerAction(c, "search:", &C::search);
                      ui::registerAction(c, "openProfile:", &C::openProfile);
                  })

namespace {

// The observation context of the title logo's loading.
constexpr const char* TitleLogoLoadingContext = "diz.tenvora.BCBrivoListArticlesTitleLogoContext";
// The observation context of the instance's media host and logo.
constexpr const char* TitleLogoSourceContext = "diz.tenvora.BCBrivoListArticlesTitleLogoSourceContext";
// What the logo is made of: the media host's parts and the logo's address.
constexpr const char* TitleLogoKeys[] = {"mediaSubDomain", "mediaDomain", "mediaURLString"};

// A null instance counts as the user's own feed, so every logo step below skips it and the name is
// shown.
bool isOwnFeed(const core::Ref<BCInstance>& instance) {
    return !instance || instance->identifier().integerValue() == BCInstance::UserInstanceIdentifier;
}

}  // namespace

core::Ref<BCBrivoListArticlesViewController> BCBrivoListArticlesViewController::initWithInstance(
    core::Ref<BCInstance> instance, BCKitScreens screens) {
    auto page = std::make_shared<BCBrivoListArticlesViewController>();
    page->instance_ = std::move(instance);
    page->screens_ = std::move(screens);
    // viewDidLoad reads this list's arranged objects to count the page dots and find the current
    // one.
    page->instances_ = BCInstancesArrayController::create();
    page->instances_->fetch(nullptr);
    // The instance's media host may reach this context after the page is
    // made (a listing merged later): the logo follows it.
    if (!isOwnFeed(page->instance_)) {
        // Observed only for a feed other than the user's own. observingLogoSource_ records this so
        // the destructor removes exactly these observers from the same instance.
        for (const char* key : TitleLogoKeys)
            page->instance_->addObserver(*page, key, core::ObservingOptionNone, TitleLogoSourceContext);
        page->observingLogoSource_ = true;
    }
    return page;
}

BCBrivoListArticlesViewController::~BCBrivoListArticlesViewController() {
    // The banner's delegate is cleared before the page goes away.
    if (adBanner_) adBanner_->setDelegate({});
    // The remote controller exists only if showTitleLogo made it, and showTitleLogo always adds
    // this observer when it does.
    if (remoteImageController_) remoteImageController_->removeObserver(*this, "loading", TitleLogoLoadingContext);
    if (observingLogoSource_)
        for (const char* key : TitleLogoKeys) instance_->removeObserver(*this, key, TitleLogoSourceContext);
}

const core::Ref<ui::View>& BCBrivoListArticlesViewController::titleView() {
    if (titleView_) return titleView_;
    // Built once; later calls return the same view, which is how a cancelled search puts the same
    // title back.
    titleView_ = std::make_shared<ui::View>(gfx::Rect{20, 0, 140, 44});
    titleNameLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 5, 140, 20});
    titleNameLabel_->setText(instance_ ? instance_->name() : std::string());
    titleNameLabel_->setFont(bc_boldFontWith(17.0));
    titleNameLabel_->setTextColor(gfx::Color::white());
    titleNameLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleNameLabel_->setBackgroundColor(gfx::Color::clear());
    titleView_->addSubview(titleNameLabel_);
    // The logo goes in now only if the media host is already known. Otherwise an observed key
    // calls showTitleLogo later, once the title view exists.
    showTitleLogo();
    // The dots are added only if viewDidLoad made them, which it does before it first calls
    // titleView.
    if (pageControl_) titleView_->addSubview(pageControl_);
    return titleView_;
}

void BCBrivoListArticlesViewController::showTitleLogo() {
    // Change notices that arrive before viewDidLoad do nothing, since no title view exists yet.
    if (!titleView_ || isOwnFeed(instance_) || !instance_->hasMediaHostURL()) return;
    bool made = !titleLogoView_;
    if (made) {
        // Under the name, the first of the title's views.
        titleLogoView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 5, 140, 20});
        titleLogoView_->setContentMode(ui::ContentMode::ScaleAspectFit);
        titleView_->insertSubview(titleLogoView_, 0);
        remoteImageController_ = std::make_shared<RIRemoteController>();
        remoteImageController_->setImageView(titleLogoView_);
        remoteImageController_->addObserver(*this, "loading", core::ObservingOptionNone, TitleLogoLoadingContext);
    }
    auto url = instance_->mediaURL();
    // Reloads only for a new logo view or a changed address. A host change that leaves the same
    // address starts no new load. A missing URL compares as the empty string.
    if (made || (url ? url->absoluteString() : std::string()) != remoteImageController_->urlString())
        remoteImageController_->setUrl(url);
    updateTitleName();
}

void BCBrivoListArticlesViewController::updateTitleName() {
    if (!titleLogoView_ || !titleNameLabel_) return;
    // The name hides as soon as a load starts, not only when a picture arrives. It comes back if
    // the load ends with no picture.
    bool logoInstead = titleLogoView_->image() != nullptr || remoteImageController_->loading();
    titleNameLabel_->setHidden(logoInstead);
    // A reader hears the instance's name once: the logo's, when it stands
    // in the name's place.
    titleLogoView_->setAccessibilityLabel(logoInstead ? titleNameLabel_->text() : std::string());
}

void BCBrivoListArticlesViewController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                               const core::Change& change,
                                                               core::ObservationContext context) {
    if (context == TitleLogoSourceContext) {
        // A logo's address read before it changed is read again.
        if (keyPath == "mediaURLString") instance_->setMediaURL(std::nullopt);
        // Either builds the logo on a first media host or refreshes its address; the name then
        // follows through updateTitleName.
        showTitleLogo();
        return;
    }
    // Observations this page did not add are handed to the base class.
    if (context != TitleLogoLoadingContext) {
        BCBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    // A load that started or ended only changes which of the name and the logo is shown.
    updateTitleName();
}

void BCBrivoListArticlesViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    const auto& arranged = instances_->arrangedObjects();
    pageControl_ = std::make_shared<ui::PageControl>(gfx::Rect{0, 32, 140, 5});
    // One dot per listed instance. The current dot is the index of the entry that is this same
    // instance object; with no such entry, the current page is not set.
    pageControl_->setNumberOfPages(static_cast<long>(arranged.size()));
    for (std::size_t i = 0; i < arranged.size(); ++i)
        if (arranged[i].objectAs<BCInstance>() == instance_) pageControl_->setCurrentPage(static_cast<long>(i));
    pageControl_->setUserInteractionEnabled(false);
    // Shrinks the dots to 60% so they fit below the name inside the 44-point title view.
    pageControl_->setTransform(gfx::AffineTransform::scaling(0.6, 0.6));

    auto self = ref();
    navigationItem()->setRightBarButtonItems({barButtonItemWithImageNamed("btn_profil.png", self, "openProfile:"),
                                              barButtonItemWithImageNamed("btn_search.png", self, "search:")});
    navigationItem()->setTitleView(titleView());

    // The list is made and embedded only when the view loads, into the outlet's container.
    list_ = BCListArticlesViewController::initWithInstance(instance_);
    list_->setDelegate(std::dynamic_pointer_cast<BCListArticlesViewControllerDelegate>(ref()));
    ui::embedChildViewController(*this, list_, contentContainerView_.get());

    // The footer starts 0 high and grows only when adViewDidLoad reports this banner.
    footerHeightLayoutConstraint_->setConstant(0);
    // The banner is as wide as the view and BannerHeight (53) high.
    adBanner_ = std::make_shared<ads::BannerView>(gfx::Rect{0, 0, view()->bounds().size.width, BannerHeight}, 0);
    adBanner_->setDelegate(std::dynamic_pointer_cast<ads::AdViewDelegate>(ref()));
    adBanner_->loadFormatID(BCUnsignedSetting("smartadserver.bannerFormatId"),
                            BCTextSetting("smartadserver.bannerHomePageId"), true, "", 0);
}

void BCBrivoListArticlesViewController::search(core::Object*) {
    if (search_) return;  // one search at a time
    search_ = BCSearchViewController::initWithInstance(instance_);
    search_->setDelegate(std::dynamic_pointer_cast<BCSearchViewControllerDelegate>(ref()));
    search_->view()->setAlpha(0);
    addChildViewController(search_);
    view()->addSubview(search_->view());
    search_->didMoveToParentViewController(this);
    search_->view()->setFrame(view()->bounds());
    // The bar items are saved before they are cleared; didCancelSearchViewController restores them
    // and the title view.
    backupBarButtonItem();
    core::Ref<ui::View> barHolder;
    if (auto bar = search_->searchBar()) {
        // The search bar is wrapped in a holder with its own frame so it can serve as the right
        // bar item's custom view.
        barHolder = std::make_shared<ui::View>(bar->frame());
        barHolder->addSubview(bar);
    }
    navigationItem()->setRightBarButtonItems({});
    navigationItem()->setLeftBarButtonItems({});
    navigationItem()->setTitleView(nullptr);
    if (barHolder) navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(barHolder));
    // The field takes the keyboard once it is in the bar (a view off the
    // window cannot), so that typing goes to it at once.
    if (auto* navigation = navigationController()) navigation->navigationBar()->layoutIfNeeded();
    if (const auto& field = search_->searchBar()->searchField()) field->becomeFirstResponder();
    auto searchView = search_->view();
    // The search page is pinned to the view's edges, then faded in using the footer's animation
    // time.
    ui::pinToEdges(*view(), searchView, "dataView");
    ui::View::animate(FooterAnimationDuration, [searchView, this] {
        searchView->setAlpha(1);
        view()->setNeedsLayout();
    });
}

void BCBrivoListArticlesViewController::didCancelSearchViewController(BCSearchViewController& viewController) {
    // The search page is held strongly until the completion removes it, while the host page is
    // held weakly so it can go away in the meantime.
    core::Ref<BCSearchViewController> search = std::static_pointer_cast<BCSearchViewController>(viewController.ref());
    core::WeakRef<BCBrivoListArticlesViewController> weak =
        std::static_pointer_cast<BCBrivoListArticlesViewController>(ref());
    ui::View::animate(
        FooterAnimationDuration,
        [search, this] {
            search->view()->setAlpha(0);
            restoreBarButtonItem();
            navigationItem()->setTitleView(titleView());
        },
        [weak, search](bool) {
            search->setDelegate({});
            search->view()->removeFromSuperview();
            search->removeFromParentViewController();
            // search_ is cleared only after the fade and removal, so taps on search before then
            // are ignored by search().
            if (auto self = weak.lock(); self && self->search_ == search) self->search_.reset();
        });
}

void BCBrivoListArticlesViewController::push(const core::Ref<ui::ViewController>& page) {
    // Does nothing without a navigation controller, or when a maker returned null.
    if (auto* navigation = navigationController(); navigation && page) navigation->pushViewController(page, true);
}

void BCBrivoListArticlesViewController::didSelectArticle(BCSearchViewController&, const core::Ref<BCArticle>& article) {
    // With no article maker set, a tap on a search result does nothing.
    if (screens_.article) push(screens_.article(article));
}

void BCBrivoListArticlesViewController::openProfile(core::Object*) {
    // A signed-in user goes straight to the profile. Otherwise the login is shown with
    // profileAfterLogin_ set, so didLogin continues to the profile.
    if (auto user = BCUser::currentUser()) {
        if (screens_.profile) push(screens_.profile(user, instance_));
        return;
    }
    presentLogin(true);
}

void BCBrivoListArticlesViewController::shouldLogin(BCListArticlesViewController&) {
    // The login is not shown while someone is signed in or while another page is already
    // presented.
    if (BCUser::currentUser() || presentedViewController()) return;
    presentLogin(false);
}

void BCBrivoListArticlesViewController::presentLogin(bool thenProfile) {
    // Stored on the page; didLogin reads it when the login reports back.
    profileAfterLogin_ = thenProfile;
    auto login = BCBrivoLoginViewController::initFromInstance(instance_);
    login->setDelegate(std::dynamic_pointer_cast<BCBrivoLoginViewControllerDelegate>(ref()));
    presentViewController(login, true);
}

void BCBrivoListArticlesViewController::didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>& user) {
    core::WeakRef<BCBrivoListArticlesViewController> weak =
        std::static_pointer_cast<BCBrivoListArticlesViewController>(ref());
    // On the next turn: the login form finishes its own work first.
    core::DispatchQueue::main().async([weak, user, thenProfile = profileAfterLogin_] {
        auto self = weak.lock();
        if (!self) return;
        if (!thenProfile) {
            BCDismissPresented(*self, true);
            return;
        }
        // The profile is pushed only once the dismissal has finished, and only if the page still
        // exists.
        BCDismissPresented(*self, true, [weak, user] {
            auto page = weak.lock();
            if (page && page->screens_.profile) page->push(page->screens_.profile(user, page->instance_));
        });
    });
}

void BCBrivoListArticlesViewController::didCancel(BCBrivoLoginViewController&) { BCDismissPresented(*this, true); }

void BCBrivoListArticlesViewController::didSelectArticle(BCListArticlesViewController&,
                                                         const core::Ref<BCArticle>& article) {
    if (screens_.article) push(screens_.article(article));
}

// Nothing here runs before the view loads: the banner is made as the view
// loads and its notices come to the loaded view, whose outlets are all there.
void BCBrivoListArticlesViewController::setFooterHeight(double height) {
    // Pending layout is applied first, so only the footer's height change is animated.
    view()->layoutIfNeeded();
    ui::View::animate(FooterAnimationDuration, [this, height] {
        footerHeightLayoutConstraint_->setConstant(height);
        view()->layoutIfNeeded();
    });
}

void BCBrivoListArticlesViewController::adViewDidLoad(ads::AdView& adView) {
    // Ignores other ad views and repeated loads while the banner is already showing.
    if (&adView != adBanner_.get() || displayingAdBanner_) return;
    displayingAdBanner_ = true;
    // The banner joins the footer only on its first successful load, and the footer then grows to
    // the banner's height.
    footerContainerView_->addSubview(adBanner_);
    setFooterHeight(adBanner_->frame().size.height);
}

void BCBrivoListArticlesViewController::adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr&) {
    // Every failing ad view is dismissed, even one that is not this page's banner.
    adView.dismiss();
    if (&adView != adBanner_.get()) return;
    displayingAdBanner_ = false;
    setFooterHeight(0);
}

void BCBrivoListArticlesViewController::adViewDidDisappear(ads::AdView& adView) {
    // When this banner disappears, the footer goes back to 0 high, and a later load can show it
    // again.
    if (&adView != adBanner_.get()) return;
    displayingAdBanner_ = false;
    setFooterHeight(0);
}
