/*
 * Wraps BCDetailsArticleViewController in the kit's article screen. Each factory makes the inner
 * page and makes the wrapper its delegate, so taps on related articles, dossiers and subscriptions
 * come back here. viewDidLoad builds the bar (logo, share and comments), embeds the inner page in
 * the content container, and starts a banner with the footer collapsed. The ad callbacks then open
 * the footer to the banner's height or close it to 0. Selections push new wrappers built by the
 * same factories, keeping instance_ so the logo and sign-in use the same site.
 */
#include "news/screens/article/BCBrivoDetailsArticleViewController.h"

#include "news/screens/ads/BCAdSettings.h"
#include "news/screens/base/BCBarButtonItems.h"
#include "news/screens/comments/BCBrivoListCommentsViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/dossier/BCBrivoDossierViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/resources/BCColors.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/sheets/ActivityViewController.h"

// The selectors registered here are the ones the bar buttons made in viewDidLoad name, so a name
// changed in one place must change in the other.
CORE_DEFINE_CLASS(BCBrivoDetailsArticleViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCBrivoDetailsArticleViewController>& c) {
                      using C = BCBrivoDetailsArticleViewController;
                      ui::registerAction(c, "openShare:", &C::openShare);
                      ui::registerAction(c, "openComments:", &C::openComments);
                  })

core::Ref<BCBrivoDetailsArticleViewController> BCBrivoDetailsArticleViewController::initWithArticle(
    const core::Ref<BCArticle>& article) {
    auto wrapper = std::make_shared<BCBrivoDetailsArticleViewController>();
    wrapper->details_ = BCDetailsArticleViewController::initWithArticle(article);
    // From here on the inner page reports its selections and subscriptions to this wrapper.
    wrapper->details_->setDelegate(std::static_pointer_cast<BCBrivoDetailsArticleViewController>(wrapper->ref()));
    // A null article or thema leaves instance_ null, so the logo URL is none and the login gets no
    // instance.
    auto thema = article ? article->thema() : nullptr;
    wrapper->instance_ = thema ? thema->instance() : nullptr;
    return wrapper;
}

core::Ref<BCBrivoDetailsArticleViewController> BCBrivoDetailsArticleViewController::initWithArticle(
    const core::Value& articleIdentifier, const core::Ref<BCInstance>& instance) {
    auto wrapper = std::make_shared<BCBrivoDetailsArticleViewController>();
    wrapper->details_ = BCDetailsArticleViewController::initWithArticle(articleIdentifier, instance);
    wrapper->details_->setDelegate(std::static_pointer_cast<BCBrivoDetailsArticleViewController>(wrapper->ref()));
    // The instance is taken as given rather than read from an article, since only an identifier is
    // known here.
    wrapper->instance_ = instance;
    return wrapper;
}

BCBrivoDetailsArticleViewController::~BCBrivoDetailsArticleViewController() {
    // Detaches the banner so that its later callbacks do not reach this object once it is gone.
    if (adBanner_) adBanner_->setDelegate({});
}

void BCBrivoDetailsArticleViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    setupBackBarButtonItem();
    auto self = ref();
    // Share comes first and comments second, each by the selector registered with the class.
    navigationItem()->setRightBarButtonItems({barButtonItemWithImageNamed("btn_share.png", self, "openShare:"),
                                              barButtonItemWithImageNamed("btn_comment.png", self, "openComments:")});
    auto title = std::make_shared<ui::View>(gfx::Rect{20, 0, 140, 44});
    // The logo is 20 high at y 5 inside a 44-high title view and scales to fit its 140 width.
    auto logo = std::make_shared<ui::ImageView>(gfx::Rect{0, 5, 140, 20});
    logo->setContentMode(ui::ContentMode::ScaleAspectFit);
    title->addSubview(logo);
    // Kept in a member so that the download keeps going after viewDidLoad returns.
    remoteImageController_ = std::make_shared<RIRemoteController>();
    remoteImageController_->setImageView(logo);
    remoteImageController_->setUrl(instance_ ? instance_->mediaURL() : std::nullopt);
    navigationItem()->setTitleView(title);

    // Relies on the contentContainerView outlet being connected by the time the view loads.
    ui::embedChildViewController(*this, details_, contentContainerView_.get());

    // The footer stays 0 high until a banner reports that it has loaded.
    footerHeightLayoutConstraint_->setConstant(0);
    // The banner spans the view's width and is 53 high (BannerHeight).
    adBanner_ = std::make_shared<ads::BannerView>(gfx::Rect{0, 0, view()->bounds().size.width, BannerHeight}, 0);
    adBanner_->setDelegate(std::dynamic_pointer_cast<ads::AdViewDelegate>(ref()));
    // The format and page ids come from the app settings.
    adBanner_->loadFormatID(BCUnsignedSetting("smartadserver.bannerArticleFormatId"),
                            BCTextSetting("smartadserver.bannerArticlePageId"), true, "", 0);
}

void BCBrivoDetailsArticleViewController::openShare(core::Object*) {
    auto article = details_->article();
    auto link = article ? article->linkURL() : std::nullopt;
    // Covers both an inner page with no article and an article with no link; the user gets a
    // message instead of a sheet.
    if (!link) {
        CORE_LOG("cannot compute url to share");
        auto* navigation = navigationController();
        // The message goes on the navigation controller's view when there is one, otherwise on
        // this screen's own view.
        showHUDWithText(BCKitLocalizedString("Impossible de partager cet article"),
                        navigation ? navigation->view().get() : view().get());
        return;
    }
    // The text, then the link.
    auto sheet = std::make_shared<ui::ActivityViewController>(
        std::vector<core::Value>{core::Value(article->title()), core::Value(link->absoluteString())});
    auto thema = article->thema();
    auto site = thema ? thema->instance() : nullptr;
    std::string subject = BCKitLocalizedString("Vu sur %@");
    // Only the first "%@" is replaced: with a site named X, "Vu sur %@" becomes "Vu sur X";
    // without a site it becomes "Vu sur ", and a translation lacking "%@" stays as it is.
    if (auto at = subject.find("%@"); at != std::string::npos) subject.replace(at, 2, site ? site->name() : "");
    sheet->setSubject(subject);
    sheet->setExcludedActivityTypes(
        {ui::ActivityTypeCopyToPasteboard, ui::ActivityTypeAssignToContact, ui::ActivityTypeSaveToCameraRoll});
    // The screens the sheet opens show their bar's title in the kit's face
    // and dark grey; the former look comes back when the sheet is done.
    auto& bar = ui::Appearance::forClass("ui::NavigationBar");
    // May be nil when no look was set; the completion handler tells that case apart.
    core::Value saved = bar.valueForKey("titleTextAttributes");
    // The change is made on the class's shared appearance, so it reaches every navigation bar made
    // while the sheet is up.
    bar.setValue(core::Value(core::Dictionary{{"NSFont", core::Value("MuseoSans-500 17")},
                                              {"NSColor", core::Value(bc_brivoDarkGrayColor().hexString())}}),
                 "titleTextAttributes");
    sheet->setCompletionHandler([saved](const std::string&, bool) {
        auto& appearance = ui::Appearance::forClass("ui::NavigationBar");
        // A nil saved value means no look was set, so the key is removed rather than set to nil.
        if (saved.isNil())
            appearance.removeValueForKey("titleTextAttributes");
        else
            appearance.setValue(saved, "titleTextAttributes");
    });
    presentViewController(sheet, true);
}

void BCBrivoDetailsArticleViewController::openComments(core::Object*) {
    // Without a navigation controller the tap does nothing.
    if (auto* navigation = navigationController())
        navigation->pushViewController(
            BCBrivoListCommentsViewController::initWithArticle(details_->article(), details_->instance()), true);
}

void BCBrivoDetailsArticleViewController::handleSubscriptionForDossier(const std::string& dossierIdentifier) {
    if (BCUser::currentUser()) {
        // A signed-in user subscribes straight away, with no login shown.
        details_->subscribeToDossier(dossierIdentifier);
        return;
    }
    // The login is built for this page's instance and reports back to this wrapper, whose login
    // callbacks dismiss it.
    auto login = BCBrivoLoginViewController::initFromInstance(instance_);
    login->setDelegate(std::dynamic_pointer_cast<BCBrivoLoginViewControllerDelegate>(ref()));
    presentViewController(login, true);
}

void BCBrivoDetailsArticleViewController::didSelectArticle(BCDetailsArticleViewController&,
                                                           const core::Value& articleIdentifier) {
    if (auto* navigation = navigationController())
        navigation->pushViewController(initWithArticle(articleIdentifier, instance_), true);
}

void BCBrivoDetailsArticleViewController::didSelectDossier(BCDetailsArticleViewController&,
                                                           const std::string& dossierIdentifier) {
    if (auto* navigation = navigationController())
        navigation->pushViewController(BCBrivoDossierViewController::initWithDossier(
                                           dossierIdentifier, instance_,
                                           [](const core::Ref<BCArticle>& article) -> core::Ref<ui::ViewController> {
                                               return initWithArticle(article);
                                           }),
                                       true);
}

// Nothing here runs before the view loads: the banner is made as the view
// loads and its notices come to the loaded view, whose outlets are all there.
void BCBrivoDetailsArticleViewController::setFooterHeight(double height) {
    // Settles any pending layout first, so that the animation moves only the footer's height
    // change.
    view()->layoutIfNeeded();
    ui::View::animate(FooterAnimationDuration, [this, height] {
        footerHeightLayoutConstraint_->setConstant(height);
        view()->layoutIfNeeded();
    });
}

void BCBrivoDetailsArticleViewController::adViewDidLoad(ads::AdView& adView) {
    // Other ad views are ignored, and so is a repeat load while the banner shows, so the banner is
    // added only once.
    if (&adView != adBanner_.get() || displayingAdBanner_) return;
    displayingAdBanner_ = true;
    footerContainerView_->addSubview(adBanner_);
    // The footer opens to the banner's frame height, 53 as the banner is made.
    setFooterHeight(adBanner_->frame().size.height);
}

void BCBrivoDetailsArticleViewController::adViewDidFailToLoad(ads::AdView& adView, const core::ErrorPtr&) {
    // Every failing ad view is dismissed, even one that is not the banner, before the check below.
    adView.dismiss();
    if (&adView != adBanner_.get()) return;
    displayingAdBanner_ = false;
    // A failed load closes the footer back to 0 and clears the flag, so a later load can add the
    // banner again.
    setFooterHeight(0);
}

void BCBrivoDetailsArticleViewController::adViewDidDisappear(ads::AdView& adView) {
    // Ad views other than the banner are ignored; the banner going away closes the footer the same
    // way a failed load does.
    if (&adView != adBanner_.get()) return;
    displayingAdBanner_ = false;
    setFooterHeight(0);
}
