/*
 * Runs a type-ahead search of one instance's articles. A search bar change schedules doSearch
 * after SearchDelay; doSearch fades in the header, then sets the query and starts the remote array
 * controller's listing. Its completion handler passes only the current controller's answers to
 * searchDidComplete, which sets the header's count text and reloads the table. The table pulls its
 * single section from sectionDescriptionAtIndex, which adds the more cell while pages remain;
 * moreTapped lists the next range. The fields scheduled_, searched_, search_ and section_ tie
 * these steps together, and dropSearch clears them so that late answers are ignored.
 */
#include "news/screens/search/BCSearchViewController.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "libs/tablekit/DODTableControllerSlot.h"
#include "news/screens/base/BCArticleCellController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/resources/BCColors.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Keyboard.h"

CORE_DEFINE_CLASS(BCSearchViewController, BCBaseViewController)

namespace {

// The selector that keys the delayed search. Cancelling by this name and argument leaves the
// separate "enableSearchBarButtons" request untouched.
constexpr const char* DoSearchAction = "doSearch:";

// Example: "  cats \n" becomes "cats". An all-blank text leaves `first` not before `last`, so the
// result is empty. The cast to unsigned char keeps std::isspace defined for negative chars.
std::string trimmed(const std::string& text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// Keeps the label's point size from its nib and only changes the face; a label without a font gets
// size 15.
gfx::FontPtr sized(const core::Ref<ui::Label>& label, gfx::FontPtr (*face)(double)) {
    return face(label->font() ? label->font()->pointSize() : 15);
}

// The buttons of `view`'s tree: the view itself when it is one, else its
// subviews', depth first.
void enableButtons(ui::View& view) {
    if (auto* button = dynamic_cast<ui::Button*>(&view)) {
        button->setEnabled(true);
        return;
    }
    // A button's own subviews are not searched, because the button has already returned above.
    for (const auto& sub : view.subviews()) enableButtons(*sub);
}

}  // namespace

// The observers capture the screen weakly, so the notification center does not keep it alive. The
// tokens are kept so the destructor can remove the observers.
core::Ref<BCSearchViewController> BCSearchViewController::initWithInstance(core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCSearchViewController>();
    screen->instance_ = std::move(instance);
    std::weak_ptr<core::Object> weak = screen;
    auto& center = core::NotificationCenter::defaultCenter();
    screen->tokens_.push_back(
        center.addObserver(ui::KeyboardDidShowNotification, nullptr, [weak](const core::Notification& notification) {
            if (auto self = std::static_pointer_cast<BCSearchViewController>(weak.lock()))
                self->keyboardDidShow(notification);
        }));
    screen->tokens_.push_back(
        center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const core::Notification&) {
            if (auto self = std::static_pointer_cast<BCSearchViewController>(weak.lock())) self->keyboardWillHide();
        }));
    return screen;
}

// Cancels every pending request aimed at this object, both the delayed search and the button
// re-enable, so none of them runs on a destroyed screen.
BCSearchViewController::~BCSearchViewController() {
    core::RunLoop::main().cancelPreviousPerformRequests(*this);
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    // The host keeps the bar in its own navigation bar, so the bar can outlive this screen; its
    // delegate is cleared here.
    if (searchBar_) searchBar_->setDelegate({});
}

const core::Ref<ui::SearchBar>& BCSearchViewController::searchBar() {
    // Built once. Later calls return the same bar, so its settings and first-responder request are
    // applied only on the first call.
    if (searchBar_) return searchBar_;
    searchBar_ = std::make_shared<ui::SearchBar>(gfx::Rect{0, 0, 300, 44});
    searchBar_->setPlaceholder(BCKitLocalizedString("Rechercher sur Brivo"));
    searchBar_->setTranslucent(true);
    searchBar_->setBackgroundImage(gfx::Image::transparent());
    searchBar_->setScopeBarBackgroundImage(gfx::Image::transparent());
    if (const auto& field = searchBar_->searchField()) {
        field->setTextColor(gfx::Color::white());
        // The translucent field over the bar's colour: a rounded field draws
        // its own white bezel, on which white text would not show.
        field->setBorderStyle(ui::TextBorderStyle::None);
        field->layer()->setCornerRadius(5);
        field->setBackgroundColor(bc_searchFieldBackgroundColor());
        field->becomeFirstResponder();
    }
    // The cancel button is shown from the start; its tap reaches the delegate through
    // cancelButtonClicked.
    searchBar_->setShowsCancelButton(true, true);
    return searchBar_;
}

const core::Ref<BCSearchArticlesRemoteArrayController>& BCSearchViewController::searchRemoteArrayController() {
    // dropSearch resets search_, so the next call here builds a fresh controller for the instance.
    if (search_) return search_;
    search_ = BCSearchArticlesRemoteArrayController::create(instance_);
    std::weak_ptr<core::Object> weak = weak_from_this();
    std::weak_ptr<BCSearchArticlesRemoteArrayController> controller = search_;
    // The handler compares the controller it was made for against search_. An answer from a
    // controller that dropSearch discarded fails that test and is ignored.
    search_->setListCompletionHandler([weak, controller](bool, core::ErrorPtr error) {
        auto self = std::static_pointer_cast<BCSearchViewController>(weak.lock());
        // The answer of a search that was dropped (the text emptied) is ignored.
        if (self && self->search_ && self->search_ == controller.lock()) self->searchDidComplete(error);
    });
    return search_;
}

const core::Ref<DODTableViewController>& BCSearchViewController::searchResultsTableController() {
    // The table controller is held in tableController_ and fed by this screen as the data source.
    return DODTableControllerSlot(tableController_, resultTableView_, 1, this);
}

void BCSearchViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    // Strips the nib's backdrop so the results show on white, with fixed 90-point rows.
    resultTableView_->setBackgroundView(nullptr);
    resultTableView_->setBackgroundColor(gfx::Color::white());
    resultTableView_->setRowHeight(RowHeight);
    resultTableView_->setKeyboardDismissMode(ui::ScrollViewKeyboardDismissMode::Interactive);
    resultTableView_->setTableHeaderView(searchHeaderView_);
    for (const auto& label : {loadingLabel_, errorLabel_}) label->setFont(sized(label, bc_boldFontWith));
    searchHeaderView_->setBackgroundColor(bc_brivoLightGrayColor());
    searchHeaderTitleLabel_->setText(BCKitLocalizedString("RESULTATS POUR :"));
    // Uses the app colour when one is set, else the background colour.
    searchHeaderTitleLabel_->setTextColor(bc_brivoAppColor().value_or(bc_backgroundColor()));
    searchHeaderTitleLabel_->setFont(sized(searchHeaderTitleLabel_, bc_boldFontWith));
    searchHeaderQueryLabel_->setFont(sized(searchHeaderQueryLabel_, bc_mediumFontWith));
    searchHeaderQueryLabel_->setTextColor(bc_brivoDarkGrayColor());
    moreArticlesTitleLabel_->setFont(sized(moreArticlesTitleLabel_, bc_boldFontWith));
    moreArticlesCell_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // searchBar() builds the bar here if the host has not asked for it yet, so the delegate is
    // always set once the view loads.
    const auto& bar = searchBar();
    bar->setDelegate(std::dynamic_pointer_cast<ui::SearchBarDelegate>(ref()));
    bar->setAlpha(1.0);
    // The view of "nothing searched" shows at half opacity.
    states_.setViews(*view(), {{ui::ContentStateData, dataView_},
                               {ui::ContentStateError, errorView_, 0.5},
                               {ui::ContentStateLoading, loadingView_}});
    // The table keeps its data source for the screen's life, so that it
    // answers whenever the results show.
    searchResultsTableController();
    // The screen opens in the "nothing searched" state, without animation.
    setState(ui::ContentStateError);
}

// ---- typing --------------------------------------------------------------------------------

void BCSearchViewController::cancelScheduledSearch() {
    // Cancels only the request whose argument equals the waiting text; with nothing waiting, there
    // is nothing to cancel.
    if (scheduled_)
        core::RunLoop::main().cancelPreviousPerformRequests(*this, DoSearchAction, core::Value(*scheduled_));
    scheduled_.reset();
}

// Clearing searched_ makes a pending doSearch animation skip its send, and clearing search_ makes
// a late answer fail the controller check. The reload then empties the table.
void BCSearchViewController::dropSearch() {
    search_.reset();
    section_.reset();
    searched_.reset();
    moreArticlesActivityIndicator_->stopAnimating();
    moreArticlesTitleLabel_->setHidden(false);
    if (tableController_) tableController_->reloadData();
}

void BCSearchViewController::textDidChange(ui::SearchBar&, const std::string& searchText) {
    // Example: typing "c", "ca", "cat" with less than 0.8 s between keys cancels the first two
    // requests, so only "cat" is searched. Later typing "cat " trims to "cat", which equals
    // searched_, so nothing is scheduled.
    std::string text = trimmed(searchText);
    cancelScheduledSearch();
    // An emptied field goes back to the half-opaque "nothing searched" view and drops the current
    // search with its results.
    if (text.empty()) {
        setState(ui::ContentStateError, true);
        dropSearch();
        return;
    }
    setState(ui::ContentStateData, true);
    // The text settled on what was just searched: its results show (or are
    // on their way); nothing new to ask.
    if (searched_ && *searched_ == text) return;
    scheduled_ = text;
    core::RunLoop::main().performAfterDelay(*this, DoSearchAction, core::Value(text), SearchDelay,
                                            [](BCSearchViewController& self, const core::Value& argument) {
                                                // scheduled_ is cleared before the search runs, so
                                                // scheduledSearchText() is empty once the request
                                                // has gone out.
                                                self.scheduled_.reset();
                                                self.doSearch(argument.string());
                                            });
}

void BCSearchViewController::searchButtonClicked(ui::SearchBar& bar) {
    // The search goes now, in place of the one waiting for the delay.
    cancelScheduledSearch();
    // Searches the bar's text as it stands, without waiting for SearchDelay.
    doSearch(bar.text());
}

void BCSearchViewController::cancelButtonClicked(ui::SearchBar&) {
    // The delegate is held weakly; when it is gone, or does not answer this call, the tap does
    // nothing.
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidCancelSearchViewController()) delegate->didCancelSearchViewController(*this);
}

void BCSearchViewController::textDidEndEditing(ui::SearchBar&) {
    // The short delay lets the bar finish ending its editing first. Buttons enabled synchronously
    // here could be disabled again by that step.
    core::RunLoop::main().performAfterDelay(*this, "enableSearchBarButtons", core::Value(), 0.001,
                                            [](BCSearchViewController& self) {
                                                if (!self.searchBar_) return;
                                                enableButtons(*self.searchBar_);
                                                // "Annuler" answers through its bar item, which
                                                // the field disabled as it ended editing.
                                                if (const auto& cancel = self.searchBar_->cancelItem())
                                                    cancel->setEnabled(true);
                                            });
}

// ---- searching ------------------------------------------------------------------------------

// Entry points that can run before the view loads: doSearch, which is
// public (it searches once the view has loaded), and so a search's answer.
// Everything else is the search bar's and the table's, on the loaded view,
// whose outlets are all there.
void BCSearchViewController::doSearch(const std::string& text) {
    if (!isViewLoaded()) return;
    if (text.empty()) {
        searchHeaderTitleLabel_->setText("");
        searchHeaderQueryLabel_->setText("");
        return;
    }
    // Recorded before the animation, so the completion can tell whether this text is still the one
    // to send.
    searched_ = text;
    auto title = searchHeaderTitleLabel_;
    auto query = searchHeaderQueryLabel_;
    // The header fades out and back in with the new text, over HeaderAnimationDuration.
    title->setAlpha(0);
    query->setAlpha(0);
    std::weak_ptr<core::Object> weak = weak_from_this();
    ui::View::animate(
        HeaderAnimationDuration,
        [title, query, text] {
            title->setText(BCKitLocalizedString("RECHERCHE EN COURS POUR : "));
            title->setAlpha(1);
            query->setText("\"" + text + "\"");
            query->setAlpha(1);
        },
        [weak, text](bool) {
            auto self = std::static_pointer_cast<BCSearchViewController>(weak.lock());
            // A search dropped meanwhile (the text emptied) is not sent.
            if (!self || !self->searched_ || *self->searched_ != text) return;
            // Removes the more cell from the previous results' section before the new listing
            // starts.
            if (self->section_) self->section_->cells.clear();
            auto& search = self->searchRemoteArrayController();
            // The range is reset so that each new query starts from its first page.
            search->resetRange();
            search->setQuery(text);
            search->list();
        });
}

void BCSearchViewController::searchDidComplete(const core::ErrorPtr& error) {
    if (!isViewLoaded()) return;
    auto& search = searchRemoteArrayController();
    moreArticlesActivityIndicator_->stopAnimating();
    // The more cell's title stays hidden once every page has been retrieved.
    moreArticlesTitleLabel_->setHidden(search->hasRetrievedAll());
    // Only a status of 404 from the HTTP fetcher counts as "no result". Any other error goes to
    // the branch below.
    bool noResult = error && error->domain() == net::HTTPFetcher::StatusDomain && error->code() == 404;
    std::string titleText;
    if (noResult) {
        titleText = BCKitLocalizedString("AUCUN RESULTAT POUR :");
        // The content is emptied so that no rows from an earlier query remain under the "no
        // result" header.
        search->setContent(core::Value(core::Array{}));
    } else if (error) {
        // Another failure says so, never "no result": the header tells that
        // the search failed and a HUD gives the error's text; the results
        // listed so far stay.
        CORE_LOG("%@", core::Value(error->description()));
        titleText = BCKitLocalizedString("RECHERCHE IMPOSSIBLE POUR :");
        auto* navigation = navigationController();
        showHUDWithError(error, navigation ? navigation->view().get() : view().get());
    } else {
        // Examples: 5 articles read "RESULTATS POUR :", 1 reads "RESULTAT POUR :", and 0 reads
        // "AUCUN RESULTAT POUR :" with the content emptied.
        std::size_t count = search->arrangedObjects().size();
        if (count >= 2) {
            titleText = BCKitLocalizedString("RESULTATS POUR :");
        } else if (count == 1) {
            titleText = BCKitLocalizedString("RESULTAT POUR :");
        } else {
            titleText = BCKitLocalizedString("AUCUN RESULTAT POUR :");
            search->setContent(core::Value(core::Array{}));
        }
    }
    auto title = searchHeaderTitleLabel_;
    auto query = searchHeaderQueryLabel_;
    title->setAlpha(0);
    query->setAlpha(0);
    std::weak_ptr<core::Object> weak = weak_from_this();
    ui::View::animate(
        HeaderAnimationDuration,
        [title, query, titleText] {
            title->setText(titleText);
            title->setAlpha(1);
            query->setAlpha(1);
        },
        [weak](bool) {
            auto self = std::static_pointer_cast<BCSearchViewController>(weak.lock());
            // The table reloads after the header has faded in. The handler checks the screen
            // weakly because it may be gone by then.
            if (self && self->tableController_) self->tableController_->reloadData();
        });
}

core::Ref<DODSectionDescriptionProtocol> BCSearchViewController::sectionDescriptionAtIndex(DODTableViewController&,
                                                                                           long) {
    auto& search = searchRemoteArrayController();
    // The section is built from the current remote array controller's objects, so each reload
    // reflects whichever controller search_ holds.
    auto section = DODArrayControllerSectionDescription::make(search);
    section->controllerClass = &BCArticleCellController::staticClass();
    section->rowHeight = RowHeight;
    std::weak_ptr<core::Object> weak = weak_from_this();
    section->objectSelectedHandler = [weak](const core::Value& object) {
        if (auto self = std::static_pointer_cast<BCSearchViewController>(weak.lock()))
            self->showArticle(object.objectAs<BCArticle>());
    };
    // The more cell is added only when there are results and pages remain. With 15 of 40 retrieved
    // it shows; with no results, or all 40 retrieved, it does not.
    if (!search->contentArray().empty() && !search->hasRetrievedAll()) section->cells = {moreArticlesCell_};
    moreArticlesTitleLabel_->setHidden(search->hasRetrievedAll());
    section->extraCellHandler = [weak](std::size_t) {
        if (auto self = std::static_pointer_cast<BCSearchViewController>(weak.lock())) self->moreTapped();
    };
    // Stored so that doSearch can clear the more cell and dropSearch can release the section.
    section_ = section;
    return section;
}

void BCSearchViewController::moreTapped() {
    auto& search = searchRemoteArrayController();
    // Ignores taps while a page is already loading or once everything has been retrieved, so a
    // double tap asks for one range only.
    if (moreArticlesActivityIndicator_->isAnimating() || search->hasRetrievedAll()) return;
    moreArticlesTitleLabel_->setHidden(true);
    moreArticlesActivityIndicator_->startAnimating();
    search->setNextRange();
    search->list();
}

void BCSearchViewController::showArticle(const core::Ref<BCArticle>& article) {
    if (!article) return;
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidSelectArticle()) delegate->didSelectArticle(*this, article);
}

// ---- states and keyboard -------------------------------------------------------------------

void BCSearchViewController::setState(long state, bool animated) { states_.setState(state, animated); }

void BCSearchViewController::keyboardDidShow(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    gfx::Rect keyboard =
        core::ValueConversion<gfx::Rect>::from(notification.userInfo[ui::KeyboardFrameBeginUserInfoKey]);
    // The keyboard frame is converted into this view's coordinates; its height becomes the bottom
    // inset, so the last rows can scroll above the keyboard.
    keyboard = view()->convertRectFromView(keyboard, nullptr);
    gfx::EdgeInsets insets{0, 0, keyboard.size.height, 0};
    resultTableView_->setContentInset(insets);
    resultTableView_->setScrollIndicatorInsets(insets);
}

void BCSearchViewController::keyboardWillHide() {
    if (!isViewLoaded()) return;
    // Zero insets give the table back its full height once the keyboard hides.
    resultTableView_->setContentInset({});
    resultTableView_->setScrollIndicatorInsets({});
}
