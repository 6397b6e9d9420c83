/*
 * Runs one dossier's page. When the view loads, it reads the dossier through the dossier
 * controller (the store first, then the server), marks it read, lists its articles in pages as the
 * table kit's single section, and binds the header's name and picture to the dossier. Answers
 * arrive in completion blocks that hold the screen weakly, so a page that is gone before a request
 * ends ignores the answer. The content state is set by the dossier read, reloadArticles and
 * listDidComplete; setState also moves the header and refreshes the subscribe button. Following
 * and unfollowing go through subscribeToDossierToggle, whose completion updates the button and
 * tells the delegate, or shows an alert when no delegate answers.
 */
#include "news/screens/dossier/BCDossierViewController.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/tablekit/DODTableControllerSlot.h"
#include "news/screens/base/BCArticleCellController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCPlaceholder.h"
#include "news/services/model/BCUser.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/sheets/AlertView.h"

// A control in the interface file that sends "_handleSubscribeToDossierToggle:" along the
// responder chain reaches the private handler through this registration.
CORE_DEFINE_CLASS(BCDossierViewController, BCBaseViewController, [](core::ClassBuilder<BCDossierViewController>& c) {
    using C = BCDossierViewController;
    ui::registerAction(c, "_handleSubscribeToDossierToggle:", &C::handleSubscribeToDossierToggle);
})

namespace {

// Keeps the label's own point size and only swaps in the kit's bold face. A label with no font
// gets 15 points; a missing outlet is skipped.
void boldAtOwnSize(const core::Ref<ui::Label>& label) {
    if (label) label->setFont(bc_boldFontWith(label->font() ? label->font()->pointSize() : 15));
}

}  // namespace

// The dossier controller exists before the view does, and uses the instance's host when an
// instance is given. The login observer added here is removed in the destructor. It holds the
// screen weakly, so the notification centre never keeps the page alive.
core::Ref<BCDossierViewController> BCDossierViewController::initWithDossier(std::string dossierIdentifier,
                                                                            core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCDossierViewController>();
    screen->dossierController_ = BCDossierRemoteObjectController::create(std::move(dossierIdentifier),
                                                                         instance ? instance->hostURL() : std::nullopt);
    screen->instance_ = std::move(instance);
    std::weak_ptr<core::Object> weak = screen;
    screen->loginToken_ = core::NotificationCenter::defaultCenter().addObserver(
        BCClientDidLoginNotification, BCClient::sharedClient().get(), [weak](const core::Notification&) {
            if (auto self = std::static_pointer_cast<BCDossierViewController>(weak.lock())) self->didLogin();
        });
    return screen;
}

// The observer goes first so that no sign-in lands during teardown; the header is unbound only if
// setupBindings bound it.
BCDossierViewController::~BCDossierViewController() {
    core::NotificationCenter::defaultCenter().removeObserver(loginToken_);
    teardownBindings();
}

// Which dossiers the reader follows is read with their dossiers: the
// sign-in brings the reader, the list links the dossiers they follow.
void BCDossierViewController::didLogin() {
    // Nothing is read when no one is signed in. The list's value and error are ignored: the call
    // refreshes the stored dossiers, and showFollowing reads the outcome through
    // dossier()->user().
    auto user = BCUser::currentUser();
    if (!user) return;
    std::weak_ptr<core::Object> weak = weak_from_this();
    auto client = BCClient::sharedClient();
    client->listDossiersForUser(user->identifier(), client->hostURL(), [weak](const core::Value&, core::ErrorPtr) {
        auto self = std::static_pointer_cast<BCDossierViewController>(weak.lock());
        // A follow or an unfollow under way sets the title when it ends.
        if (self && self->isViewLoaded() && !self->subscribeButton_->isSelected()) self->showFollowing();
    });
}

// Before the view loads there is no button, so nothing happens; setState calls this again once the
// data or no-data view shows. Only the not-followed case clears the image, so the followed title
// keeps any image already set, such as the cross put there after a successful follow.
void BCDossierViewController::showFollowing() {
    if (!isViewLoaded()) return;
    auto current = dossier();
    if (current && current->user()) {
        subscribeButton_->setTitle(BCKitLocalizedString("SUPPRIMER"), ui::ControlStateNormal);
    } else {
        subscribeButton_->setTitle(BCKitLocalizedString("S'abonner"), ui::ControlStateNormal);
        subscribeButton_->setImage(nullptr, ui::ControlStateNormal);
    }
    subscribeButton_->setNeedsLayout();
}

// Null while there is no controller or while its content is not yet a BCDossier.
core::Ref<BCDossier> BCDossierViewController::dossier() const {
    return dossierController_ ? dossierController_->content().objectAs<BCDossier>() : nullptr;
}

// The instance's ambient colour wins, then the application's colour, then black.
gfx::Color BCDossierViewController::screenColor() const {
    if (instance_)
        if (auto color = instance_->systemAmbientColor()) return *color;
    return bc_brivoAppColor().value_or(gfx::Color::black());
}

// Made once, the first time the dossier is known, and kept afterwards. Before that it returns the
// empty member, so every caller checks for null. The completion handler is attached only here,
// once, and holds the screen weakly.
const core::Ref<BCDossierArticlesRemoteArrayController>& BCDossierViewController::articlesRemoteArrayController() {
    if (articles_) return articles_;
    auto current = dossier();
    if (!current) return articles_;
    articles_ = BCDossierArticlesRemoteArrayController::create(current);
    std::weak_ptr<core::Object> weak = weak_from_this();
    articles_->setListCompletionHandler([weak](bool success, core::ErrorPtr error) {
        if (auto self = std::static_pointer_cast<BCDossierViewController>(weak.lock()))
            self->listDidComplete(success, error);
    });
    return articles_;
}

// The delegate is set only on the call that first creates the controller, judged by whether
// tableController_ was empty before DODTableControllerSlot. Later calls just return the existing
// controller.
const core::Ref<BCTableViewController>& BCDossierViewController::tableController() {
    const bool made = !tableController_;
    DODTableControllerSlot(tableController_, tableView_, 1, this);
    if (made && tableController_)
        tableController_->setDelegate(std::dynamic_pointer_cast<BCTableViewControllerDelegate>(ref()));
    return tableController_;
}

void BCDossierViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    auto color = screenColor();
    subscribeButton_->setBackgroundColor(color);
    subscribeButton_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    subscribeButton_->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
    boldAtOwnSize(subscribeButton_->titleLabel());
    // The selected state carries the "in progress" title because subscribeToDossierToggle selects
    // the button while its request runs.
    subscribeButton_->setTitle(BCKitLocalizedString("EN COURS ..."), ui::ControlStateSelected);
    subscribeButton_->layer()->setCornerRadius(1.5);
    for (const auto& label : {loadingLabel_, errorLabel_, noDataLabel_, headerTitleLabel_, moreArticlesTitleLabel_})
        boldAtOwnSize(label);
    loadingLabel_->setTextColor(bc_brivoGrayColor());
    errorLabel_->setTextColor(bc_brivoGrayColor());
    tableView_->setTableHeaderView(headerView_);
    tableView_->setBackgroundView(nullptr);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setRowHeight(RowHeight);
    pinHeaderImage();
    view()->setBackgroundColor(bc_brivoFrProfileSectionBackgroundColor());
    // Each content state is paired with its view; states_ starts in no data, so the first change
    // to loading or data takes effect.
    states_.setViews(*view(), {{ui::ContentStateNoData, noDataView_},
                               {ui::ContentStateData, dataView_},
                               {ui::ContentStateLoading, loadingView_},
                               {ui::ContentStateError, errorView_}});
    // Made before any reloadData below, which goes through tableController_ directly.
    tableController();

    // With a stored dossier, the page shows at once: it is marked read and its stored articles are
    // fetched and shown, then reloadArticles asks the server for the first page.
    dossierController_->fetch();
    if (dossier()) {
        dossierDidLoad();
        articlesRemoteArrayController()->fetch();
        tableController_->reloadData();
        reloadArticles();
        setupBindings();
        return;
    }
    // With no stored dossier, the page shows loading and reads the dossier remotely. The bindings
    // are set up straight away (after the read starts) so the header fills in when the content
    // arrives.
    tableController_->reloadData();
    setState(ui::ContentStateLoading, false);
    std::weak_ptr<core::Object> weak = weak_from_this();
    dossierController_->readObjectWithCompletionBlock([weak](bool success, core::ErrorPtr error) {
        auto self = std::static_pointer_cast<BCDossierViewController>(weak.lock());
        if (!self) return;
        // A reported success still needs a BCDossier in the controller; otherwise the error view
        // shows and the error, or a fixed text when there is none, is logged.
        if (success && self->dossier()) {
            self->dossierDidLoad();
            self->reloadArticles();
        } else {
            self->setState(ui::ContentStateError, true);
            CORE_LOG("%@", core::Value(error ? error->description() : std::string("the dossier read failed")));
        }
    });
    setupBindings();
}

// The header picture is held by its top space and its height inside the
// header, at full width.
void BCDossierViewController::pinHeaderImage() {
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    // Constraints given by the interface file are kept; only missing ones are made. The left and
    // right pins are added on every call.
    if (!imageViewTopSpaceConstraint_)
        imageViewTopSpaceConstraint_ = LayoutConstraint::make(
            topImageView_, LayoutAttribute::Top, LayoutRelation::Equal, headerView_, LayoutAttribute::Top, 1, 0);
    if (!imageViewHeightConstraint_)
        imageViewHeightConstraint_ =
            LayoutConstraint::make(topImageView_, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
                                   LayoutAttribute::NotAnAttribute, 1, HeaderImageHeight);
    topImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    headerView_->addConstraint(imageViewTopSpaceConstraint_);
    headerView_->addConstraint(imageViewHeightConstraint_);
    headerView_->addConstraint(LayoutConstraint::make(topImageView_, LayoutAttribute::Left, LayoutRelation::Equal,
                                                      headerView_, LayoutAttribute::Left, 1, 0));
    headerView_->addConstraint(LayoutConstraint::make(topImageView_, LayoutAttribute::Right, LayoutRelation::Equal,
                                                      headerView_, LayoutAttribute::Right, 1, 0));
}

// Before the view loads: a subscription asked for (by the delegate) and its
// answer, and a state set, change the subscribe button only once the view
// has loaded; the articles are listed once it has. Everything else runs on
// the loaded view, whose outlets are all there.
void BCDossierViewController::tableViewControllerScrollViewDidScroll(BCTableViewController&,
                                                                     ui::ScrollView& scrollView) {
    // For example, y = 40 sets the top space to -20, so the picture rises 20 points at half speed;
    // y = -60 sets the height to 124 + 30 = 154. Each branch changes only its own constraint,
    // which keeps its last value while the other branch applies.
    double y = scrollView.contentOffset().y;
    if (y > 0) {
        if (imageViewTopSpaceConstraint_) imageViewTopSpaceConstraint_->setConstant(-y / 2);
    } else {
        if (imageViewHeightConstraint_) imageViewHeightConstraint_->setConstant(HeaderImageHeight - y / 2);
    }
    headerView_->setNeedsLayout();
    view()->setNeedsLayout();
}

// Callers check dossier() first, because current is used without a null check. No completion is
// passed, so the outcome of marking the dossier read is not followed.
void BCDossierViewController::dossierDidLoad() {
    auto current = dossier();
    BCClient::sharedClient()->setDossierAsRead(current->identifier(), instance_ ? instance_->hostURL() : std::nullopt,
                                               nullptr);
}

// The header follows the dossier: its name and its picture (the placeholder
// when the dossier has none), through bindings to the dossier controller.
void BCDossierViewController::setupBindings() {
    // bound_ makes a repeated call do nothing and tells teardownBindings whether there is anything
    // to unbind.
    if (bound_ || !dossierController_) return;
    bound_ = true;
    HSBindings::bind(*headerTitleLabel_, "text", *dossierController_, "content.name");
    std::weak_ptr<RIRemoteController> weakLoader = headerRemoteImageController_;
    // The URL passes through unchanged. A nil or null URL only shows the placeholder, and the
    // loader is held weakly so the transformer does not keep it alive.
    auto transformer = HSBlocksValueTransformer::valueTransformerWithBlock([weakLoader](const core::Value& url) {
        auto loader = weakLoader.lock();
        if ((url.isNil() || url.isNull()) && loader) BCShowPlaceholder(*loader);
        return url;
    });
    HSBindings::bind(*headerRemoteImageController_, "url", *dossierController_, "content.media320x213URL",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(transformer)}});
}

void BCDossierViewController::teardownBindings() {
    if (!bound_) return;
    bound_ = false;
    HSBindings::unbind(*headerTitleLabel_, "text");
    HSBindings::unbind(*headerRemoteImageController_, "url");
}

// Rows already on screen stay visible in the data state while the refresh runs; an empty list
// shows loading instead. resetRange goes back to the first page before listing.
void BCDossierViewController::reloadArticles() {
    auto& articles = articlesRemoteArrayController();
    if (!articles) return;
    setState(articles->arrangedObjects().empty() ? ui::ContentStateLoading : ui::ContentStateData, true);
    articles->resetRange();
    articles->list();
}

void BCDossierViewController::listDidComplete(bool success, const core::ErrorPtr& error) {
    // The articles are listed once the view has loaded.
    if (!isViewLoaded()) return;
    auto& articles = articlesRemoteArrayController();
    // The indicator and the hidden title were set by moreArticlesTapped; both are restored here
    // whatever the outcome, and the title stays hidden once every page is in.
    moreArticlesActivityIndicator_->stopAnimating();
    moreArticlesTitleLabel_->setHidden(articles->hasRetrievedAll());
    if (success && !error) {
        // An empty successful list shows the no-data view, which setState gives the header.
        setState(articles->arrangedObjects().empty() ? ui::ContentStateNoData : ui::ContentStateData, true);
        if (tableController_) tableController_->reloadData();
        return;
    }
    CORE_LOG("%@", core::Value(error ? error->description() : std::string("the dossier's articles failed")));
    // Rows already shown stay: a failed later page leaves the list as it was.
    if (articles->arrangedObjects().empty()) {
        setState(ui::ContentStateError, true);
    } else {
        if (tableController_) tableController_->reloadData();
        showHUDWithError(error, view().get());
    }
}

// The section is rebuilt on every reload, so the load-more cell appears as its extra row only
// while pages remain. sectionDescription_ keeps the latest one.
core::Ref<DODSectionDescriptionProtocol> BCDossierViewController::sectionDescriptionAtIndex(DODTableViewController&,
                                                                                            long) {
    auto& articles = articlesRemoteArrayController();
    auto section = DODArrayControllerSectionDescription::make(articles);
    section->controllerClass = &BCArticleCellController::staticClass();
    section->rowHeight = RowHeight;
    std::weak_ptr<core::Object> weak = weak_from_this();
    // Only BCArticle objects reach the delegate, and only when it answers the selection.
    section->objectSelectedHandler = [weak](const core::Value& object) {
        auto self = std::static_pointer_cast<BCDossierViewController>(weak.lock());
        if (!self) return;
        auto delegate = self->delegate_.lock();
        auto article = object.objectAs<BCArticle>();
        if (article && delegate && delegate->answersDidSelectArticle()) delegate->didSelectArticle(*self, article);
    };
    if (articles && !articles->hasRetrievedAll()) section->cells = {moreArticlesCell_};
    section->extraCellHandler = [weak](std::size_t) {
        if (auto self = std::static_pointer_cast<BCDossierViewController>(weak.lock())) self->moreArticlesTapped();
    };
    sectionDescription_ = section;
    return section;
}

void BCDossierViewController::moreArticlesTapped() {
    auto& articles = articlesRemoteArrayController();
    // A running indicator means a page is already being fetched, so repeated taps do not ask
    // twice.
    if (!articles || moreArticlesActivityIndicator_->isAnimating() || articles->hasRetrievedAll()) return;
    moreArticlesTitleLabel_->setHidden(true);
    moreArticlesActivityIndicator_->startAnimating();
    articles->setNextRange();
    articles->list();
}

// The page does not follow anything on its own. If no delegate answers, the tap does nothing.
void BCDossierViewController::handleSubscribeToDossierToggle(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersHandleSubscribeToDossierToggle())
        delegate->handleSubscribeToDossierToggle(*this, dossier());
}

void BCDossierViewController::subscribeToDossierToggle(const core::Ref<BCDossier>& target) {
    // A null dossier is ignored. The button is selected, which shows the in-progress title, and
    // disabled so it cannot be tapped again; didLogin also skips its refresh while it is selected.
    if (!target) return;
    if (isViewLoaded()) {
        subscribeButton_->setSelected(true);
        subscribeButton_->setUserInteractionEnabled(false);
    }
    // The direction is fixed from target->user() when the call is made and captured, so the
    // completion knows which way the request went even if the dossier changes in the meantime.
    bool unfollow = target->user() != nullptr;
    std::weak_ptr<core::Object> weak = weak_from_this();
    auto done = [weak, target, unfollow](bool success, core::ErrorPtr error) {
        if (auto self = std::static_pointer_cast<BCDossierViewController>(weak.lock()))
            self->subscriptionDidComplete(target, unfollow, success, error);
    };
    auto identifier = target->identifier();
    if (unfollow)
        BCClient::sharedClient()->removeDossier(identifier, done);
    else
        BCClient::sharedClient()->addDossier(identifier, done);
}

void BCDossierViewController::subscriptionDidComplete(const core::Ref<BCDossier>& target, bool unfollow, bool success,
                                                      const core::ErrorPtr& error) {
    // The button is released after either outcome, before any title change.
    if (isViewLoaded()) {
        subscribeButton_->setUserInteractionEnabled(true);
        subscribeButton_->setSelected(false);
    }
    auto delegate = delegate_.lock();
    if (success) {
        if (isViewLoaded()) {
            // After an unfollow the button reads "S'abonner" with no image; after a follow it
            // reads "SUPPRIMER" with the cross.
            subscribeButton_->setTitle(BCKitLocalizedString(unfollow ? "S'abonner" : "SUPPRIMER"),
                                       ui::ControlStateNormal);
            subscribeButton_->setImage(unfollow ? nullptr : BCKitImageNamed("img_cross.png"), ui::ControlStateNormal);
        }
        if (unfollow && delegate && delegate->answersDidSucceedToUnsubscribe())
            delegate->didSucceedToUnsubscribeToDossier(*this, target);
        if (!unfollow && delegate && delegate->answersDidSucceedToSubscribe())
            delegate->didSucceedToSubscribeToDossier(*this, target);
        return;
    }
    CORE_LOG("%@", core::Value(error ? error->description() : std::string("the subscription failed")));
    // A failure goes to the delegate method for the same direction, together with the error. The
    // page shows its own alert only when the delegate does not answer that method.
    if (unfollow && delegate && delegate->answersDidFailToUnsubscribe()) {
        delegate->didFailToUnsubscribeToDossier(*this, target, error);
        return;
    }
    if (!unfollow && delegate && delegate->answersDidFailToSubscribe()) {
        delegate->didFailToSubscribeToDossier(*this, target, error);
        return;
    }
    // The alert has no delegate and a single "Fermer" button.
    auto alert = std::make_shared<ui::AlertView>(
        BCKitLocalizedString(unfollow ? "Echec de suppression" : "Echec d'abonnement"),
        BCKitLocalizedString("Un problème est survenu"), std::weak_ptr<ui::AlertViewDelegate>(), "Fermer");
    alert->show();
}

void BCDossierViewController::setState(long state, bool animated) {
    // Asking for the current state again does nothing: the header does not move and the button is
    // not refreshed.
    if (state == states_.state()) return;
    // An empty dossier keeps its header (picture, name, follow button): it
    // moves from the table onto the no-data view, above its text, and back.
    if (isViewLoaded() && state == ui::ContentStateNoData && headerView_->superview() != noDataView_.get()) {
        tableView_->setTableHeaderView(nullptr);
        headerView_->setFrame({0, 0, noDataView_->bounds().size.width, headerView_->frame().size.height});
        noDataView_->addSubview(headerView_);
    } else if (isViewLoaded() && state != ui::ContentStateNoData && headerView_->superview() == noDataView_.get()) {
        headerView_->removeFromSuperview();
        tableView_->setTableHeaderView(headerView_);
    }
    // The subscribe button's title follows the dossier each time the list or the no-data view
    // shows.
    if ((state == ui::ContentStateData || state == ui::ContentStateNoData) && isViewLoaded()) showFollowing();
    states_.setState(state, animated);
}
