/*
 * Wraps the news kit's article page in a radio screen. The two factories build the inner page,
 * make this screen its delegate, and keep the instance and article identifier for later pushes.
 * viewDidLoad embeds the page in the content container and a footer player in the footer
 * container, and adds share and comment buttons whose selectors the class definition binds. Pages
 * opened from here get the same instance and dependencies. Comments fall back to a separate remote
 * read while the page has no article.
 */
#include "radio/screens/news/KRDetailsArticleViewController.h"

#include "news/services/lists/BCArticleRemoteObjectController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/sheets/ActivityItemProvider.h"
#include "platform/ui/sheets/ActivityViewController.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/news/KRDossierViewController.h"
#include "radio/screens/news/KRListCommentsViewController.h"
#include "radio/screens/account/KRNewsLogin.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

CORE_DEFINE_CLASS(KRDetailsArticleViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRDetailsArticleViewController>& c) {
                      using C = KRDetailsArticleViewController;
                      // These selector strings are the ones viewDidLoad hands to the bar buttons,
                      // so the names must stay in step.
                      ui::registerAction(c, "openShare:", &C::openShare);
                      ui::registerAction(c, "openComments:", &C::openComments);
                  })

namespace {
// Walks from the article to its thema to the instance and returns null at the first missing link,
// so a null article or a thema-less one yields no instance.
core::Ref<BCInstance> instanceOf(const core::Ref<BCArticle>& article) {
    auto thema = article ? article->thema() : nullptr;
    return thema ? thema->instance() : nullptr;
}
}  // namespace

core::Ref<KRDetailsArticleViewController> KRDetailsArticleViewController::initWithArticle(
    const core::Ref<BCArticle>& article, const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRDetailsArticleViewController>();
    screen->dependencies_ = dependencies.checked();
    screen->page_ = BCDetailsArticleViewController::initWithArticle(article);
    screen->page_->setDelegate(screen);
    screen->instance_ = instanceOf(article);
    // A null article leaves articleIdentifier_ null, which later makes openComments stop early
    // when the page has no article.
    if (article) screen->articleIdentifier_ = article->identifier();
    return screen;
}

core::Ref<KRDetailsArticleViewController> KRDetailsArticleViewController::initWithArticle(
    const core::Value& articleIdentifier, const core::Ref<BCInstance>& instance,
    const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRDetailsArticleViewController>();
    screen->dependencies_ = dependencies.checked();
    screen->page_ = BCDetailsArticleViewController::initWithArticle(articleIdentifier, instance);
    screen->page_->setDelegate(screen);
    screen->instance_ = instance;
    screen->articleIdentifier_ = articleIdentifier;
    return screen;
}

KRDetailsArticleViewController::~KRDetailsArticleViewController() {
    // Clears the page's link back to this screen before it goes away.
    if (page_) page_->setDelegate({});
}

void KRDetailsArticleViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    setupBackBarButtonItem();
    auto self = shared_from_this();
    // The first item is the rightmost.
    navigationItem()->setRightBarButtonItems({
        KRBarButtonItem::barButtonItemWithImageNamed("btn_share.png", self, "openShare:"),
        KRBarButtonItem::barButtonItemWithImageNamed("btn_comment.png", self, "openComments:"),
    });
    // The delegate is set again here from the shared self, cast back from the base type returned
    // by shared_from_this.
    page_->setDelegate(std::static_pointer_cast<KRDetailsArticleViewController>(self));
    ui::embedChildViewController(*this, page_, contentContainerView().get());
    // The footer plays through the handed player controller; the result is kept for
    // trackPlayerViewController().
    player_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView().get(),
                                                       dependencies_.radioPlayerController);
}

void KRDetailsArticleViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    // A new tagging controller is made on each appearance, so every appearance sends one page
    // mark.
    std::make_shared<ATInternetController>()->markPage("details_article", "7");
}

void KRDetailsArticleViewController::openShare(core::Object* sender) {
    auto article = page_->article();
    std::optional<core::URL> link = article ? article->linkURL() : std::nullopt;
    // Without a loaded article or a link, only a log line is written and no sheet is shown.
    if (!link) {
        CORE_LOG("cannot compute url to share");
        return;
    }
    auto sheet = std::make_shared<ui::ActivityViewController>(
        std::vector<core::Value>{core::Value(article->title()), core::Value(link->absoluteString())});
    auto instance = instanceOf(article);
    std::string format = core::Bundle::mainBundle()->localizedString("Vu sur %@", "", "Localizable");
    std::string name = instance ? instance->name() : std::string();
    // Only the first "%@" is replaced. With no instance the name is empty, so "Vu sur %@" becomes
    // "Vu sur ". A localized string without "%@" is used unchanged.
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, name);
    sheet->setSubject(format);
    sheet->setExcludedActivityTypes(
        {ui::ActivityTypeCopyToPasteboard, ui::ActivityTypeAssignToContact, ui::ActivityTypeSaveToCameraRoll});
    presentViewController(sheet, true);
}

void KRDetailsArticleViewController::openComments(core::Object*) {
    if (auto article = page_->article()) {
        pushComments(article);
        return;
    }
    // The page has not read its article yet: read it, then open its comments.
    if (articleIdentifier_.isNull()) return;
    // A second tap while a read is under way is ignored, so one read pushes at most one comments
    // screen.
    if (commentsArticleReader_ && commentsArticleReader_->isSyncing()) return;
    // The reader replaces any earlier one and uses the instance's host when an instance is known.
    commentsArticleReader_ =
        BCArticleRemoteObjectController::create(articleIdentifier_, instance_ ? instance_->hostURL() : std::nullopt);
    commentsArticleReader_->fetch();
    std::weak_ptr<KRDetailsArticleViewController> weak =
        std::static_pointer_cast<KRDetailsArticleViewController>(shared_from_this());
    // Captures the screen weakly so the pending read does not keep it alive. If the screen or its
    // reader is gone by then, nothing is pushed.
    auto read = [weak] {
        auto self = weak.lock();
        if (!self || !self->commentsArticleReader_) return;
        if (auto article = self->commentsArticleReader_->content().objectAs<BCArticle>()) self->pushComments(article);
    };
    // If the reader already holds the article right after fetch(), comments open at once without
    // waiting for the completion.
    if (commentsArticleReader_->content().objectAs<BCArticle>()) {
        read();
        return;
    }
    commentsArticleReader_->readObjectWithCompletionBlock([read](bool success, core::ErrorPtr error) {
        // A failed read, or one that reports an error, is only logged. The tap then has no visible
        // effect.
        if (!success || error) {
            CORE_LOG("cannot read the article for its comments: %s",
                     error ? error->localizedDescription().c_str() : "no article");
            return;
        }
        read();
    });
}

void KRDetailsArticleViewController::pushComments(const core::Ref<BCArticle>& article) {
    // Prefers the instance the screen was made with, falling back to the article's own.
    auto screen = KRListCommentsViewController::initWithArticle(article, instance_ ? instance_ : instanceOf(article),
                                                                dependencies_);
    // Pushes only when the screen sits in a navigation controller and the comments screen was
    // made.
    if (auto navigation = navigationController(); navigation && screen) navigation->pushViewController(screen, true);
}

void KRDetailsArticleViewController::handleSubscriptionForDossier(const std::string& dossierIdentifier) {
    std::weak_ptr<KRDetailsArticleViewController> weak =
        std::static_pointer_cast<KRDetailsArticleViewController>(shared_from_this());
    // The block holds the screen weakly, so the follow goes to the page only if this screen still
    // exists when the block runs.
    kr_withNewsUser(*this, instance_, weak, [weak, dossierIdentifier] {
        if (auto self = weak.lock()) self->page_->subscribeToDossier(dossierIdentifier);
    });
}

void KRDetailsArticleViewController::didSelectArticle(BCDetailsArticleViewController&,
                                                      const core::Value& articleIdentifier) {
    // The related article opens in a new wrapper with this screen's instance and dependencies,
    // built from its identifier alone.
    if (auto navigation = navigationController())
        navigation->pushViewController(initWithArticle(articleIdentifier, instance_, dependencies_), true);
}

void KRDetailsArticleViewController::didSelectDossier(BCDetailsArticleViewController&,
                                                      const std::string& dossierIdentifier) {
    if (auto navigation = navigationController())
        navigation->pushViewController(
            KRDossierViewController::initWithDossier(dossierIdentifier, instance_, dependencies_), true);
}

// Login success and cancel both just dismiss the presented screen, animated.
void KRDetailsArticleViewController::loginViewControllerDidLogin(KRLoginViewController&, const core::Ref<BCUser>&) {
    dismissViewController(true);
}

void KRDetailsArticleViewController::loginViewControllerDidCancel(KRLoginViewController&) {
    dismissViewController(true);
}
