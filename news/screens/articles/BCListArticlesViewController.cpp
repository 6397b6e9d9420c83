/*
 * Drives a paged article list for one instance. A remote array controller is built on first use:
 * the instance's active thema, or the current user's feed for the user instance. Its first article
 * fills the table header and the rest fill rows_, which the table controller shows through the
 * section built here. reloadInitialData resets to the first range, shows stored articles at once
 * and asks the server; listDidComplete takes each answer, picks the data or error state and calls
 * sync to redraw header and rows. Thema changes, sign-in and sign-out, backgrounding and a
 * go-to-my-instance notification either reload at once or set needsReloadInitialData_ for the next
 * appearance; observation starts in initWithInstance and stops in the destructor.
 */
#include "news/screens/articles/BCListArticlesViewController.h"

#include <utility>

#include "libs/tablekit/DODTableControllerSlot.h"
#include "news/screens/base/BCArticleCellController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCPlaceholder.h"
#include "news/services/lists/BCMyArticlesRemoteArrayController.h"
#include "news/services/lists/BCThemaArticlesRemoteArrayController.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/web/WebEngineWarmUp.h"

CORE_DEFINE_CLASS(BCListArticlesViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCListArticlesViewController>& c) {
                      using C = BCListArticlesViewController;
                      // Both actions are registered by name on the class, so a control that
                      // targets "selectFirstArticle:" or "showLogin:" reaches these methods.
                      ui::registerAction(c, "selectFirstArticle:", &C::selectFirstArticle);
                      ui::registerAction(c, "showLogin:", &C::showLogin);
                  })

namespace {

// The observation context of the instance's active thema.
constexpr const char* ListArticlesContext = "diz.tenvora.kBCListArticlesViewControllerContext";
// Posted elsewhere; here it only marks the user feed for a reload at its next appearance.
constexpr const char* GoToMyInstanceNotification = "diz.tenvora.BCInstancesGoToMyInstanceNotification";

// True only for a non-null instance whose identifier equals the user-feed identifier; a null
// instance counts as a thema list.
bool isUserFeed(const core::Ref<BCInstance>& instance) {
    return instance && instance->identifier().integerValue() == BCInstance::UserInstanceIdentifier;
}

// Keeps the label's own point size and swaps only the face; a label without a font gets size 15.
gfx::FontPtr sized(const core::Ref<ui::Label>& label, gfx::FontPtr (*face)(double)) {
    return face(label->font() ? label->font()->pointSize() : 15);
}

}  // namespace

// Observation starts here, before any view exists, so a thema change or session change before the
// first display is not lost.
core::Ref<BCListArticlesViewController> BCListArticlesViewController::initWithInstance(core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCListArticlesViewController>();
    screen->instance_ = std::move(instance);
    screen->needsReloadInitialData_ = true;
    screen->rows_ = std::make_shared<HSArrayController>();
    // The rows keep the controller's order as given.
    screen->rows_->setAutomaticallyRearrangesObjects(true);
    // Must follow setting instance_: startObserving does nothing without an instance.
    screen->startObserving();
    return screen;
}

// Removes the thema observer and every notification token; without this, the instance would keep
// notifying a destroyed observer.
BCListArticlesViewController::~BCListArticlesViewController() { stopObserving(); }

// Entry points that can run before the view loads: the instance's thema
// changing (it lists again), a sign-in or sign-out, and so the list's
// answers and a state set; sync() and setState() touch the outlets only on a
// loaded view, and an answer before it shows nothing (loading the view lists
// again). Everything else runs on the loaded view, whose outlets are all
// there.
void BCListArticlesViewController::startObserving() {
    // Guards against registering twice; observing_ is set only with a non-null instance, which is
    // what lets stopObserving use instance_ without a check.
    if (observing_ || !instance_) return;
    observing_ = true;
    instance_->addObserver(*this, "activeThema", core::ObservingOptionNone, ListArticlesContext);
    // Every notification handler captures a weak reference, so a notification delivered while the
    // screen is being destroyed does nothing.
    std::weak_ptr<core::Object> weak = weak_from_this();
    auto& center = core::NotificationCenter::defaultCenter();
    auto client = BCClient::sharedClient();
    auto onSession = [weak](const core::Notification&) {
        if (auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock())) self->sessionDidChange();
    };
    tokens_.push_back(center.addObserver(BCClientDidLoginNotification, client.get(), onSession));
    tokens_.push_back(center.addObserver(BCClientDidLogoutNotification, client.get(), onSession));
    // Going to the background only flags a reload; the next viewWillAppear refreshes from the
    // first page.
    tokens_.push_back(
        center.addObserver(ui::ApplicationDidEnterBackgroundNotification, nullptr, [weak](const core::Notification&) {
            if (auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock()))
                self->needsReloadInitialData_ = true;
        }));
    // Only the user feed reacts to this notification; a thema list ignores it.
    tokens_.push_back(center.addObserver(GoToMyInstanceNotification, nullptr, [weak](const core::Notification&) {
        auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock());
        if (self && isUserFeed(self->instance_)) self->needsReloadInitialData_ = true;
    }));
}

void BCListArticlesViewController::stopObserving() {
    if (!observing_) return;
    observing_ = false;
    instance_->removeObserver(*this, "activeThema", ListArticlesContext);
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    tokens_.clear();
    // The token is nonzero only once viewDidLoad has added the handler, so a screen that never
    // loaded its view never touches the button outlet here.
    if (highlightToken_) buttonHeaderView_->removeHandler(highlightToken_);
}

// Built on first use and kept until sessionDidChange drops it. remoteIsThema_ records the kind, so
// observeValueForKeyPath can cast to the thema controller.
const core::Ref<BCLimitOffsetRemoteArrayController>& BCListArticlesViewController::remoteArrayController() {
    if (remote_) return remote_;
    if (isUserFeed(instance_)) {
        remote_ = BCMyArticlesRemoteArrayController::create(BCUser::currentUser());
        remoteIsThema_ = false;
    } else {
        // With no instance, the thema controller is built with a null thema.
        remote_ = BCThemaArticlesRemoteArrayController::create(instance_ ? instance_->activeThema() : nullptr);
        remoteIsThema_ = true;
    }
    std::weak_ptr<core::Object> weak = weak_from_this();
    // Every page answer, whether first page, refresh or next page, ends in listDidComplete.
    remote_->setListCompletionHandler([weak](bool success, core::ErrorPtr error) {
        if (auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock()))
            self->listDidComplete(success, error);
    });
    return remote_;
}

const core::Ref<DODTableViewController>& BCListArticlesViewController::tableController() {
    // Kept in tableController_; sync and rowsAreCurrent test that field directly, so nothing goes
    // through the table before this has run once.
    return DODTableControllerSlot(tableController_, tableView_, 1, this);
}

void BCListArticlesViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    tableView_->setBackgroundView(nullptr);
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setRowHeight(RowHeight);
    headerTitleLabel_->setFont(sized(headerTitleLabel_, bc_boldFontWith));
    headerTitleLabel_->setTextColor(bc_articleCellTitleColor().value_or(bc_brivoGrayColor()));
    headerDescriptionLabel_->setFont(sized(headerDescriptionLabel_, bc_mediumFontWith));
    for (const auto& label : {loadingLabel_, errorLabel_}) {
        label->setFont(sized(label, bc_boldFontWith));
        label->setTextColor(bc_brivoGrayColor());
    }
    moreArticlesTitleLabel_->setFont(sized(moreArticlesTitleLabel_, bc_boldFontWith));
    headerSeparatorView_->setBackgroundColor(bc_brivoLightGrayColor());
    moreArticlesCell_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    // A pull lists again from the first page through reloadInitialData; listDidComplete ends the
    // refresh.
    refreshControl_ = std::make_shared<ui::RefreshControl>();
    std::weak_ptr<core::Object> weak = weak_from_this();
    refreshControl_->addHandler(ui::ControlEventValueChanged, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock())) self->reloadInitialData();
    });
    tableView_->addSubview(refreshControl_);

    // The header's pressed look follows its button.
    highlightToken_ = buttonHeaderView_->addHandler(
        ui::ControlEventTouchDown | ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside |
            ui::ControlEventTouchCancel | ui::ControlEventTouchDragExit | ui::ControlEventTouchDragEnter,
        [weak](ui::Control& button) {
            auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock());
            if (!self) return;
            // The header's background shows the highlighted image while the button is pressed and
            // none otherwise, following every touch event listed above.
            self->bgHeaderImageView_->setImage(button.isHighlighted() ? BCKitImageNamed("highlighted_view.png")
                                                                      : nullptr);
        });

    // Each content state maps to one view; setState then switches between them.
    states_.setViews(*view(), {{ui::ContentStateData, dataView_},
                               {ui::ContentStateError, errorView_},
                               {ui::ContentStateLoading, loadingView_}});
    // The table controller must exist before the first reload, so that sync changes the rows
    // inside a table reload rather than setting them directly.
    tableController();
    reloadInitialData();
}

void BCListArticlesViewController::viewWillAppear(bool animated) {
    BCBaseViewController::viewWillAppear(animated);
    // A row opens its article in a web page: the engine starts meanwhile.
    ui::prepareWebEngine();
    // Reloads when a reload is flagged, or when nothing has been listed yet, for example after the
    // user feed's controller was dropped while the view was hidden.
    if (needsReloadInitialData_ || remoteArrayController()->arrangedObjects().empty()) reloadInitialData();
}

// Resets to the first range and fetches what is stored, then always asks the server. The answer
// arrives in listDidComplete, so the state set here lasts only until then.
void BCListArticlesViewController::reloadInitialData() {
    auto& remote = remoteArrayController();
    remote->resetRange();
    remote->fetch();
    if (!remote->arrangedObjects().empty()) {
        // The stored articles show at once; whether more follow is known only
        // from the first page's answer: until then the load-more row turns
        // its indicator, not a "Plus d'articles" that may not hold.
        if (isViewLoaded() && !remote->hasRetrievedAll()) {
            // Hidden title plus running indicator also makes moreArticlesTapped ignore taps until
            // the answer arrives.
            moreArticlesTitleLabel_->setHidden(true);
            moreArticlesActivityIndicator_->startAnimating();
        }
        sync();
        setState(ui::ContentStateData, true);
    } else {
        // With nothing stored, the rows are emptied directly and the loading view covers the list.
        updateRows();
        setState(ui::ContentStateLoading, true);
    }
    remote->list();
}

// Rows skip the first article, which is the header: 4 articles give 3 rows, and 1 or 0 articles
// give none.
void BCListArticlesViewController::updateRows() {
    const auto& all = remoteArrayController()->arrangedObjects();
    core::Array rows;
    if (all.size() > 1) rows.assign(all.begin() + 1, all.end());
    rows_->setContent(core::Value(rows));
}

// The one path of the stored articles and of each answer to the screen: the
// rows change inside the table's reload, so that the table reloads once.
void BCListArticlesViewController::sync() {
    const auto& all = remoteArrayController()->arrangedObjects();
    // shownFirst holds the previous first article, so the header is set again only when it
    // actually changed.
    auto shownFirst = std::exchange(firstArticle_, all.empty() ? nullptr : all.front().objectAs<BCArticle>());
    // Before the table controller exists there is no reload to wrap the row change, so the rows
    // are set directly; without a loaded view, the outlets below are not there yet.
    if (!isViewLoaded() || !tableController_) {
        updateRows();
        if (!isViewLoaded()) return;
    }
    // Set again only for another first article: a header set lays every
    // row out anew.
    core::Ref<ui::View> header = firstArticle_ ? headerView_ : nullptr;
    if (tableView_->tableHeaderView() != header || firstArticle_ != shownFirst) tableView_->setTableHeaderView(header);
    headerTitleLabel_->setText(firstArticle_ ? firstArticle_->title() : "");
    headerDescriptionLabel_->setText(firstArticle_ ? firstArticle_->abstract() : "");
    auto url = firstArticle_ ? firstArticle_->media640x2URL() : std::nullopt;
    // With no image URL, the placeholder is shown before the URL is cleared.
    if (!url) BCShowPlaceholder(*headerRemoteController_);
    headerRemoteController_->setUrl(url);
    if (!tableController_) return;
    if (!rowsAreCurrent()) {
        // The rows change inside the reload callback, so the table reads the new rows and a fresh
        // section description in one pass.
        tableController_->reloadDataAfter([this] { updateRows(); });
        return;
    }
    // The same rows (a refresh that failed, or that brought the same
    // articles): each shown row is configured again in its own cell. A
    // reload would make every cell anew, its picture loaded again, and a
    // picture the caches let go of meanwhile would stay the placeholder
    // while the server is out of reach.
    for (const auto& path : tableView_->indexPathsForVisibleRows())
        if (auto cell = tableView_->cellForRowAtIndexPath(path)) tableController_->configureCell(*cell, path);
}

// False until the table has asked for a section. With 5 articles, 4 rows must match articles 1 to
// 4 in order, and the more cell must be present exactly when a next page can exist.
bool BCListArticlesViewController::rowsAreCurrent() {
    if (!sectionDescription_) return false;
    const auto& remote = remoteArrayController();
    const auto& all = remote->arrangedObjects();
    const core::Array& shown = rows_->contentArray();
    // An empty list expects no rows; otherwise it expects one fewer than the articles, because the
    // first is the header.
    if (shown.size() != (all.empty() ? 0 : all.size() - 1)) return false;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!shown[i].isEqual(all[i + 1])) return false;
    bool more = !remote->contentArray().empty() && !remote->hasRetrievedAll();
    return more == !sectionDescription_->cells.empty();
}

core::Ref<DODSectionDescriptionProtocol> BCListArticlesViewController::sectionDescriptionAtIndex(
    DODTableViewController&, long) {
    auto section = DODArrayControllerSectionDescription::make(rows_);
    section->controllerClass = &BCArticleCellController::staticClass();
    section->rowHeight = RowHeight;
    std::weak_ptr<core::Object> weak = weak_from_this();
    section->objectSelectedHandler = [weak](const core::Value& object) {
        if (auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock()))
            self->showArticle(object.objectAs<BCArticle>());
    };
    const auto& remote = remoteArrayController();
    // The more cell is offered only while the controller holds some content and has not retrieved
    // everything.
    if (!remote->contentArray().empty() && !remote->hasRetrievedAll()) section->cells = {moreArticlesCell_};
    section->extraCellHandler = [weak](std::size_t) {
        if (auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock())) self->moreArticlesTapped();
    };
    // Kept so rowsAreCurrent can compare the cells this section holds with those now wanted.
    sectionDescription_ = section;
    return section;
}

void BCListArticlesViewController::moreArticlesTapped() {
    auto& remote = remoteArrayController();
    // Ignores a tap while a page is already loading or once everything is retrieved.
    if (moreArticlesActivityIndicator_->isAnimating() || remote->hasRetrievedAll()) return;
    moreArticlesTitleLabel_->setHidden(true);
    moreArticlesActivityIndicator_->startAnimating();
    // Moves to the next range; its answer comes back to listDidComplete like the first page.
    remote->setNextRange();
    remote->list();
}

void BCListArticlesViewController::listDidComplete(bool success, const core::ErrorPtr& error) {
    // An answer before the view loads shows nothing: loading the view lists again.
    if (!isViewLoaded()) return;
    auto& remote = remoteArrayController();
    // Every answer, good or failed, ends both the more-cell indicator and the pull refresh.
    moreArticlesActivityIndicator_->stopAnimating();
    // Once all is retrieved the title stays hidden; a later sync drops the more cell anyway.
    moreArticlesTitleLabel_->setHidden(remote->hasRetrievedAll());
    refreshControl_->endRefreshing();
    // Any article shows: a single one is the header, with no row under it.
    // With none, the text says whether the list failed or is only empty;
    // the label follows each answer, also while its view already shows.
    listFailed_ = !success || error;
    // The state depends only on whether the controller holds articles, so a failed refresh over
    // stored articles keeps showing them.
    setState(remote->arrangedObjects().empty() ? ui::ContentStateError : ui::ContentStateData, true);
    // setState writes the text only when entering the error state, so this call updates it when
    // the error view was already showing.
    if (states_.state() == ui::ContentStateError) showErrorText();
    sync();
    if (!success || error) {
        CORE_LOG("%@", core::Value(error ? error->description() : std::string("the list failed")));
        auto* navigation = navigationController();
        // The error HUD goes over the navigation controller's view when there is one, otherwise
        // over this screen's view.
        showHUDWithError(error, navigation ? navigation->view().get() : view().get());
        return;
    }
    // A failed answer returns earlier and keeps the flag, so the next appearance lists again.
    if (needsReloadInitialData_) {
        needsReloadInitialData_ = false;
        // Only with at least two rows is the list scrolled so that the first row sits at the
        // bottom, leaving the header above it in view.
        if (rows_->arrangedObjects().size() >= 2)
            tableView_->scrollToRowAtIndexPath(ui::IndexPath(0, 0), ui::TableViewScrollPosition::Bottom, true);
    }
}

// The user feed's reasons come first: nobody signed in, then no subscribed dossiers. Only after
// them come failure, then plain emptiness.
std::string BCListArticlesViewController::errorText() const {
    if (isUserFeed(instance_)) {
        auto user = BCUser::currentUser();
        if (!user) return BCKitLocalizedString("Aucun article disponible, tu n'es pas connecté");
        if (user->relatedObjects("subscribedDossierSet").empty())
            return BCKitLocalizedString(
                "En t’abonnant aux dossiers de ton choix, tu reçois toutes les infos qui t’intéressent grâce à un "
                "flux d’actualités personnalisé.");
    }
    // The failure text only for a failure: a list answered empty has
    // nothing yet.
    if (listFailed_) return BCKitLocalizedString("Mise à jour impossible, merci de ré-essayer ultérieurement...");
    return BCKitLocalizedString("Aucun article pour le moment.");
}

void BCListArticlesViewController::setState(long state, bool animated) {
    // The text is written only when switching into the error state and only on a loaded view,
    // because it touches outlets.
    if (state == ui::ContentStateError && state != states_.state() && isViewLoaded()) showErrorText();
    states_.setState(state, animated);
}

void BCListArticlesViewController::showErrorText() {
    errorLabel_->setText(errorText());
    auto delegate = delegate_.lock();
    // The button is offered only on the user feed, with nobody signed in and a delegate that
    // answers shouldLogin.
    bool offersLogin = isUserFeed(instance_) && !BCUser::currentUser() && delegate && delegate->answersShouldLogin();
    if (!offersLogin) {
        if (loginButton_) loginButton_->removeFromSuperview();
        return;
    }
    if (!loginButton_) {
        // Centred under the text.
        constexpr double width = 180, height = 40;
        // Placed from the label's frame at creation. A label with midX 160 and maxY 200 gives a
        // 180×40 button at x 70, y 210; its flexible margins keep it there as the view resizes.
        gfx::Rect text = errorLabel_->frame();
        loginButton_ =
            std::make_shared<ui::Button>(gfx::Rect{text.midX() - width / 2, text.maxY() + 10, width, height});
        loginButton_->setTitle(BCKitLocalizedString("SE CONNECTER"), ui::ControlStateNormal);
        loginButton_->setFont(bc_boldFontWith(15));
        loginButton_->setTitleColor(bc_brivoGrayColor(), ui::ControlStateNormal);
        loginButton_->layer()->setBorderWidth(1);
        loginButton_->layer()->setBorderColor(bc_brivoGrayColor());
        loginButton_->layer()->setCornerRadius(3);
        loginButton_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                                          ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
        std::weak_ptr<core::Object> weak = weak_from_this();
        loginButton_->addHandler(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto self = std::static_pointer_cast<BCListArticlesViewController>(weak.lock()))
                self->showLogin(nullptr);
        });
    }
    // Added again only if a previous showErrorText removed it.
    if (!loginButton_->superview()) errorView_->addSubview(loginButton_);
}

void BCListArticlesViewController::showLogin(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersShouldLogin()) delegate->shouldLogin(*this);
}

void BCListArticlesViewController::selectFirstArticle(core::Object*) {
    // Does nothing while no article is listed.
    if (firstArticle_) showArticle(firstArticle_);
}

void BCListArticlesViewController::showArticle(const core::Ref<BCArticle>& article) {
    if (!article) return;
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidSelectArticle()) delegate->didSelectArticle(*this, article);
}

// Sessions matter only to the user feed. Dropping remote_ makes the next remoteArrayController()
// build one for the new current user; a hidden view defers this to viewWillAppear.
void BCListArticlesViewController::sessionDidChange() {
    if (!isUserFeed(instance_)) return;
    remote_.reset();
    if (isViewLoaded()) {
        reloadInitialData();
    } else {
        needsReloadInitialData_ = true;
    }
}

void BCListArticlesViewController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                          const core::Change& change,
                                                          core::ObservationContext context) {
    if (context != ListArticlesContext) {
        BCBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    // Only a built thema controller follows the thema; one built later already reads the active
    // thema.
    if (!remoteIsThema_ || !remote_) return;
    auto thema = std::static_pointer_cast<BCThemaArticlesRemoteArrayController>(remote_);
    auto active = instance_->activeThema();
    // The same thema again lists nothing; a new one is set on the existing controller, which then
    // reloads from the first page.
    if (active == thema->thema()) return;
    thema->setThema(active);
    reloadInitialData();
}
