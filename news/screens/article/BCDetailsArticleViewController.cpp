#include "news/screens/article/BCDetailsArticleViewController.h"

#include <cmath>
#include <cstdlib>

#include "news/screens/article/BCArticleHTML.h"
#include "news/services/model/BCUser.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/dossier/BCDossierViewController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCThema.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/formats/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/sheets/AlertView.h"

CORE_DEFINE_CLASS(BCDetailsArticleViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCDetailsArticleViewController>& c) {
                      ui::registerAction(c, "readAgain:", &BCDetailsArticleViewController::readAgain);
                  })

namespace {

constexpr const char* DetailsArticleContext = "diz.tenvora.kBCDetailsArticleViewControllerContext";

std::optional<core::URL> hostOf(const core::Ref<BCArticle>& article) {
    auto thema = article ? article->thema() : nullptr;
    auto instance = thema ? thema->instance() : nullptr;
    return instance ? instance->hostURL() : std::nullopt;
}

// The value after `prefix` up to the next "=", decoded; none without the prefix.
std::optional<std::string> valueAfter(std::string_view specifier, std::string_view prefix) {
    if (specifier.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view value = specifier.substr(prefix.size());
    value = value.substr(0, value.find('='));
    return core::URL::percentDecoded(value);
}

}  // namespace

core::Ref<BCDetailsArticleViewController> BCDetailsArticleViewController::initWithArticle(
    const core::Ref<BCArticle>& article) {
    auto screen = std::make_shared<BCDetailsArticleViewController>();
    screen->articleController_ =
        BCArticleRemoteObjectController::create(article ? article->identifier() : core::Value(), hostOf(article));
    screen->articleController_->setContent(core::Value(std::static_pointer_cast<store::ManagedObject>(article)));
    auto thema = article ? article->thema() : nullptr;
    screen->instance_ = thema ? thema->instance() : nullptr;
    return screen;
}

core::Ref<BCDetailsArticleViewController> BCDetailsArticleViewController::initWithArticle(
    const core::Value& articleIdentifier, const core::Ref<BCInstance>& instance) {
    auto screen = std::make_shared<BCDetailsArticleViewController>();
    screen->articleController_ =
        BCArticleRemoteObjectController::create(articleIdentifier, instance ? instance->hostURL() : std::nullopt);
    screen->instance_ = instance;
    return screen;
}

BCDetailsArticleViewController::~BCDetailsArticleViewController() {
    unRegisterForUserObservance();
    if (loginToken_) core::NotificationCenter::defaultCenter().removeObserver(loginToken_);
}

core::Ref<BCArticle> BCDetailsArticleViewController::article() const {
    return articleController_ ? articleController_->content().objectAs<BCArticle>() : nullptr;
}

std::optional<core::URL> BCDetailsArticleViewController::pageBaseURL() const { return hostOf(article()); }

void BCDetailsArticleViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    for (const auto& label : {loadingLabel_, errorLabel_}) {
        label->setFont(bc_boldFontWith(label->font() ? label->font()->pointSize() : 17));
        label->setTextColor(bc_brivoGrayColor());
    }
    states_.setViews(*view(),
                     {{ui::ContentStateError, errorView_},
                      {ui::ContentStateLoading, loadingView_},
                      {ui::ContentStateData, webView_}},
                     false);
    webView_->setDelegate(std::dynamic_pointer_cast<ui::WebViewDelegate>(ref()));
    webView_->scrollView()->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(ref()));

    auto stored = article();
    auto dossier = stored ? stored->dossier() : nullptr;
    bool complete = stored && !stored->orderedParagraphs().empty() && dossier && !dossier->name().empty();
    if (complete) {
        showPage();
        return;
    }
    setDataState(ui::ContentStateLoading, false);
    std::weak_ptr<core::Object> weak = weak_from_this();
    articleController_->readObjectWithCompletionBlock([weak](bool success, core::ErrorPtr error) {
        auto self = std::static_pointer_cast<BCDetailsArticleViewController>(weak.lock());
        if (!self) return;
        if (!success || error) {
            std::string text =
                error ? error->localizedDescription() : BCKitLocalizedString("Impossible de charger cet article");
            CORE_LOG("%@", core::Value(text));
            self->fail(text);
            return;
        }
        auto read = self->article();
        if (!read || !hostOf(read)) {
            CORE_LOG("Impossible to load this article %@, its thema doesn't have any instance",
                     read ? read->identifier() : core::Value());
            self->fail(BCKitLocalizedString("Impossible de charger cet article"));
            return;
        }
        auto readDossier = read->dossier();
        if (!readDossier) {
            // Nothing more to read: the page shows without a dossier block.
            self->showPage();
            return;
        }
        self->dossierController_ = BCDossierRemoteObjectController::create(readDossier->identifier(), hostOf(read));
        self->dossierController_->setContent(core::Value(std::static_pointer_cast<store::ManagedObject>(readDossier)));
        self->dossierController_->readObjectWithCompletionBlock([weak](bool dossierRead, core::ErrorPtr dossierError) {
            auto screen = std::static_pointer_cast<BCDetailsArticleViewController>(weak.lock());
            if (!screen) return;
            if (!dossierRead || dossierError) {
                screen->fail(dossierError ? dossierError->localizedDescription()
                                          : BCKitLocalizedString("Impossible de charger cet article"));
                return;
            }
            screen->showPage();
        });
    });
}

void BCDetailsArticleViewController::fail(const std::string& text) {
    errorLabel_->setText(text);
    readAgainButton_->setHidden(true);
    setDataState(ui::ContentStateError, false);
}

void BCDetailsArticleViewController::didLosePage(ui::WebView&, const core::ErrorPtr& error) {
    CORE_LOG("the article's page went away: %@", core::Value(error ? error->description() : std::string()));
    pageLoaded_ = false;
    fail(BCKitLocalizedString("L’article s’est arrêté en cours d’affichage."));
    readAgainButton_->setHidden(false);
}

// The page read again after its engine ended loads without its frames: a
// frame (an external paragraph's) may be what ended it, and would again.
void BCDetailsArticleViewController::readAgain(core::Object*) {
    readAgainButton_->setHidden(true);
    webView_->setKeepsFramesOut(true);
    setDataState(ui::ContentStateData, false);
    loadPage();
}

void BCDetailsArticleViewController::markRead() {
    auto shown = article();
    if (markedRead_ || !shown) return;
    markedRead_ = true;
    BCClient::sharedClient()->setArticleAsRead(shown->identifier(), instance_ ? instance_->hostURL() : hostOf(shown),
                                               nullptr);
}

// The dossiers the signed-in reader follows, asked once per page: the
// store then knows whether this article's dossier is followed (a reader
// who signed in afresh has no such mark yet), and the dossier's observation
// renders the page again when its button changes ("SUPPRIMER" for a
// dossier followed, never "S'abonner").
void BCDetailsArticleViewController::readFollowedDossiers() {
    // A reader who signs in while the page shows (to follow its dossier,
    // say) is asked about too.
    if (!loginToken_) {
        std::weak_ptr<core::Object> weak = weak_from_this();
        loginToken_ = core::NotificationCenter::defaultCenter().addObserver(
            BCClientDidLoginNotification, BCClient::sharedClient().get(), [weak](const core::Notification&) {
                auto self = std::static_pointer_cast<BCDetailsArticleViewController>(weak.lock());
                if (!self) return;
                self->followedDossiersAsked_ = false;
                self->readFollowedDossiers();
            });
    }
    auto user = BCUser::currentUser();
    if (followedDossiersAsked_ || !observedDossier_ || !user) return;
    followedDossiersAsked_ = true;
    const auto& client = BCClient::sharedClient();
    client->listDossiersForUser(user->identifier(), client->hostURL(), nullptr);
}

void BCDetailsArticleViewController::showPage() {
    markRead();
    registerForUserObservance();
    readFollowedDossiers();
    // The web view is on screen before it is given the page: the window's
    // web engine does not draw a page that loaded while its view was off
    // screen. After a read the page fades in over the loading view.
    setDataState(ui::ContentStateData, states_.state() == ui::ContentStateLoading);
    loadPage();
}

// The dossier's follow state can change before the view loads
// (reloadPageKeepingPlace): the page loads on the loaded view only, which
// loads it as it shows. Everything else runs on the loaded view, whose
// outlets are all there.
void BCDetailsArticleViewController::loadPage() {
    auto shown = article();
    if (!isViewLoaded() || !shown) return;
    auto base = pageBaseURL();
    auto html = toHTML(*shown);
    pageLoaded_ = false;
    // No page template: an empty page, and nothing else is reported.
    webView_->loadHTMLString(html.value_or(""), base.value_or(core::URL()));
}

bool BCDetailsArticleViewController::shouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                                                ui::WebViewNavigationType type) {
    const core::URL& url = request.url();
    // The web view keeps the page in place (its interface file says so):
    // what the page starts by itself reaches this screen only as a load,
    // the page's own (its HTML string at the news host) or a frame's (an
    // external paragraph's), which load inside; the main frame showing
    // anything but its own page (a refresh, a redirect) is refused by the
    // web view at its answer, and nothing is downloaded.
    if (type == ui::WebViewNavigationType::Other) return true;
    if (type != ui::WebViewNavigationType::LinkClicked) return false;
    auto delegate = delegate_.lock();
    if (url.scheme() == "local") {
        const std::string& text = url.absoluteString();
        std::string_view specifier = std::string_view(text).substr(text.find(':') + 1);
        if (auto dossier = valueAfter(specifier, "//open?dossier=")) {
            if (!dossier->empty()) selectDossier(*dossier);
        } else if (auto subscribe = valueAfter(specifier, "//subscribe?dossier=")) {
            if (!subscribe->empty() && delegate && delegate->answersHandleSubscriptionForDossier())
                delegate->handleSubscriptionForDossier(*subscribe);
        } else if (specifier.substr(0, 2) == "//") {
            // An article number: digits only, else the link opens nothing.
            std::string_view digits = specifier.substr(2);
            bool number = !digits.empty() && digits.size() <= 18 &&
                          digits.find_first_not_of("0123456789") == std::string_view::npos;
            if (number) selectArticle(core::Value(static_cast<std::int64_t>(std::stoll(std::string(digits)))));
        }
        return false;
    }
    // What the system can open (the web for its browser, mail, phone and
    // message addresses for their programs) goes there, and only from a
    // person's click (the web view refuses a link the page follows by
    // itself; with no program for it, the person is told "Ouverture
    // impossible"); other schemes are refused.
    const auto& application = ui::Application::sharedApplication();
    if (application && application->canOpenURL(url))
        webView.openOutside(url);
    else
        CORE_LOG("refused a link to %@", core::Value(url.absoluteString()));
    return false;
}

void BCDetailsArticleViewController::selectArticle(const core::Value& articleIdentifier) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidSelectArticle()) {
        delegate->didSelectArticle(*this, articleIdentifier);
        return;
    }
    // Nobody answers: the related article opens on this navigation stack,
    // on the same site as the article shown.
    auto navigation = navigationController();
    if (!navigation) return;
    auto shown = article();
    auto thema = shown ? shown->thema() : nullptr;
    auto page = initWithArticle(articleIdentifier, thema ? thema->instance() : instance_);
    navigation->pushViewController(page, true);
}

void BCDetailsArticleViewController::selectDossier(const std::string& dossierIdentifier) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidSelectDossier()) {
        delegate->didSelectDossier(*this, dossierIdentifier);
        return;
    }
    auto navigation = navigationController();
    if (!navigation) return;
    navigation->pushViewController(BCDossierViewController::initWithDossier(dossierIdentifier, instance_), true);
}

void BCDetailsArticleViewController::viewWillDisappear(bool animated) {
    BCBaseViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void BCDetailsArticleViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    dragStartOffset_ = scrollView.contentOffset().y;
}

// Further down the page than where the drag began hides the bar; back up
// shows it. A drag released without momentum never gets here.
void BCDetailsArticleViewController::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(scrollView.contentOffset().y > dragStartOffset_, true);
}

void BCDetailsArticleViewController::didFinishLoad(ui::WebView& webView) {
    pageLoaded_ = true;
    if (shouldScrollToId_) {
        // The page renders afresh at its top: back to the dossier's block.
        std::string script = BCScrollToDossierScript(*shouldScrollToId_);
        shouldScrollToId_.reset();
        webView.evaluateScript(script, nullptr);
    } else if (placeToRestore_) {
        webView.evaluateScript("window.scrollTo(0, " + std::to_string(*placeToRestore_) + ")", nullptr);
    }
    placeToRestore_.reset();
    setDataState(ui::ContentStateData, true);
}

void BCDetailsArticleViewController::didFailLoadWithError(ui::WebView&, const core::ErrorPtr& error) {
    CORE_LOG("%@", core::Value(error ? error->description() : std::string()));
    // A web engine that cannot run here shows no page at all, ever: the
    // reader is told why (a French sentence naming what it cannot use)
    // rather than left before an empty page.
    if (error && error->is(ui::WebViewErrorDomain, ui::WebViewErrorEngineUnavailable))
        fail(error->localizedDescription());
    // The web engine ended while the page loaded: as a page lost after.
    else if (error && error->is(ui::WebViewErrorDomain, ui::WebViewErrorProcessEnded))
        didLosePage(*webView_, error);
}

void BCDetailsArticleViewController::subscribeToDossier(const std::string& dossierIdentifier) {
    auto shown = article();
    if (!shown || dossierIdentifier.empty()) return;
    auto* context = shown->managedObjectContext();
    if (!context) return;
    auto dossier = BCDossier::dossierWithIdentifier(
        core::Value(dossierIdentifier),
        std::static_pointer_cast<store::ManagedObjectContext>(context->shared_from_this()));
    if (!dossier) return;
    shouldScrollToId_ = dossierIdentifier;
    bool following = dossier->user() != nullptr;
    std::weak_ptr<core::Object> weak = weak_from_this();
    auto done = [weak, following, dossierIdentifier](bool success, core::ErrorPtr error) {
        auto self = std::static_pointer_cast<BCDetailsArticleViewController>(weak.lock());
        if (!self) return;
        auto delegate = self->delegate_.lock();
        if (success) {
            if (following && delegate && delegate->answersDidSucceedToUnsubscribe())
                delegate->didSucceedToUnsubscribeToDossier(*self, dossierIdentifier);
            if (!following && delegate && delegate->answersDidSucceedToSubscribe())
                delegate->didSucceedToSubscribeToDossier(*self, dossierIdentifier);
            return;
        }
        self->shouldScrollToId_.reset();
        CORE_LOG("%@", core::Value(error ? error->description() : std::string("failed")));
        if (following && delegate && delegate->answersDidFailToUnsubscribe()) {
            delegate->didFailToUnsubscribeToDossier(*self, dossierIdentifier, error);
            return;
        }
        if (!following && delegate && delegate->answersDidFailToSubscribe()) {
            delegate->didFailToSubscribeToDossier(*self, dossierIdentifier, error);
            return;
        }
        auto alert = std::make_shared<ui::AlertView>(
            BCKitLocalizedString(following ? "Echec de suppression" : "Echec d'abonnement"),
            BCKitLocalizedString("Un problème est survenu"), std::weak_ptr<ui::AlertViewDelegate>(), "Fermer");
        alert->show();
    };
    if (following)
        BCClient::sharedClient()->removeDossier(dossier->identifier(), done);
    else
        BCClient::sharedClient()->addDossier(dossier->identifier(), done);
}

void BCDetailsArticleViewController::registerForUserObservance() {
    if (observedDossier_) return;
    auto shown = article();
    auto dossier = shown ? shown->dossier() : nullptr;
    if (!dossier) return;
    observedDossier_ = dossier;
    observedDossier_->addObserver(*this, "user", core::ObservingOptionNone, DetailsArticleContext);
}

void BCDetailsArticleViewController::unRegisterForUserObservance() {
    if (!observedDossier_) return;
    observedDossier_->removeObserver(*this, "user", DetailsArticleContext);
    observedDossier_.reset();
}

void BCDetailsArticleViewController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                            const core::Change& change,
                                                            core::ObservationContext context) {
    if (context != DetailsArticleContext) {
        BCBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    reloadPageKeepingPlace();
}

// The dossier's follow state changed (a follow, or the reader's followed
// dossiers read): the page renders afresh, and the web engine would start
// the new page at its top. The reader's place is read first and given back
// once the page has loaded (unless a follow scrolls to the dossier block).
void BCDetailsArticleViewController::reloadPageKeepingPlace() {
    if (!isViewLoaded() || !pageLoaded_) {
        loadPage();
        return;
    }
    std::weak_ptr<core::Object> weak = weak_from_this();
    webView_->evaluateScript("window.scrollY", [weak](std::optional<std::string> result, core::ErrorPtr) {
        auto self = std::static_pointer_cast<BCDetailsArticleViewController>(weak.lock());
        if (!self) return;
        self->placeToRestore_.reset();
        if (result && !result->empty()) {
            char* end = nullptr;
            double offset = std::strtod(result->c_str(), &end);
            if (end && *end == '\0' && std::isfinite(offset) && offset > 0) self->placeToRestore_ = std::lround(offset);
        }
        self->loadPage();
    });
}

void BCDetailsArticleViewController::setDataState(long state, bool animated) { states_.setState(state, animated); }
