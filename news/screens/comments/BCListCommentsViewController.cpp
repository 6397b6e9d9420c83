/*
 * Drives the comment list through three collaborators: a lazily made remote array controller that
 * fetches pages of comments, a table controller whose one section comes from
 * sectionDescriptionAtIndex, and a ContentStateViews that swaps the data, error and loading views.
 * viewWillAppear starts each listing, and listDidComplete, fed by the array controller's
 * completion handler, settles the state, the more cell's label and the table. A posting
 * notification observed from creation sets commentPosted_, which the next appearance turns into a
 * reset to the first page.
 */
#include "news/screens/comments/BCListCommentsViewController.h"

#include "libs/tablekit/DODTableControllerSlot.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/comments/BCCommentCellController.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/services/resources/BCColors.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/EdgePinning.h"

CORE_DEFINE_CLASS(BCListCommentsViewController, BCBaseViewController)

namespace {

gfx::FontPtr bold(const core::Ref<ui::Label>& label) {
    // A bold face at the label's own size, or 17 points when the label has no font.
    return bc_boldFontWith(label->font() ? label->font()->pointSize() : 17);
}

}  // namespace

core::Ref<BCListCommentsViewController> BCListCommentsViewController::initWithArticle(core::Ref<BCArticle> article,
                                                                                      core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCListCommentsViewController>();
    screen->instance_ = std::move(instance);
    screen->article_ = std::move(article);
    // Captured weakly so the observer on the default center does not keep the screen alive; the
    // destructor removes it with the stored token.
    std::weak_ptr<BCListCommentsViewController> weak = screen;
    screen->postedToken_ = core::NotificationCenter::defaultCenter().addObserver(
        BCPostCommentViewControllerDidPostCommentNotificationName, nullptr, [weak](const core::Notification& note) {
            auto self = weak.lock();
            if (self && self->article_ && note.userInfo.get("article").objectAs<BCArticle>() == self->article_)
                self->commentPosted_ = true;
        });
    return screen;
}

BCListCommentsViewController::~BCListCommentsViewController() {
    core::NotificationCenter::defaultCenter().removeObserver(postedToken_);
}

const core::Ref<BCArticleCommentsRemoteArrayController>& BCListCommentsViewController::commentsRemoteArrayController() {
    if (!comments_) {
        // The completion handler is set once, when the controller is made, and holds the screen
        // weakly, so a listing that completes after the screen is gone is dropped.
        comments_ = BCArticleCommentsRemoteArrayController::create(article_);
        std::weak_ptr<core::Object> weak = weak_from_this();
        comments_->setListCompletionHandler([weak](bool success, core::ErrorPtr error) {
            if (auto self = std::static_pointer_cast<BCListCommentsViewController>(weak.lock()))
                self->listDidComplete(success, error);
        });
    }
    return comments_;
}

const core::Ref<DODTableViewController>& BCListCommentsViewController::tableController() {
    return DODTableControllerSlot(tableController_, tableView_, 1, this);
}

void BCListCommentsViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    // The loading and error labels get the bold face at their own sizes, in the kit's gray.
    for (const auto& label : {loadingLabel_, errorLabel_}) {
        label->setFont(bold(label));
        label->setTextColor(bc_brivoGrayColor());
    }
    moreArticlesTitleLabel_->setFont(bold(moreArticlesTitleLabel_));
    moreArticlesCell_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    tableView_->setBackgroundView(nullptr);
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setRowHeight(DefaultRowHeight);
    // The error view serves both an error and an empty list; which one shows depends on the text
    // listDidComplete puts in errorLabel.
    states_.setViews(*view(), {{ui::ContentStateData, dataView_},
                               {ui::ContentStateError, errorView_},
                               {ui::ContentStateLoading, loadingView_}});
    // Called here so the table controller is made once the table view outlet exists.
    tableController();
}

void BCListCommentsViewController::viewWillAppear(bool animated) {
    BCBaseViewController::viewWillAppear(animated);
    auto& comments = commentsRemoteArrayController();
    // An empty list shows the loading view; comments already held stay visible while they are
    // listed again.
    setState(comments->arrangedObjects().empty() ? ui::ContentStateLoading : ui::ContentStateData, animated);
    // A later appearance lists the page range reached again, which keeps
    // the comments held and the reader's place. After a comment was posted
    // it lists the first page afresh instead: that replaces the list, so
    // the newest comments, the posted one among them, show at the top and
    // no comment shows twice (the page reached is held already, and
    // listing it again would leave the new comment out).
    if (hasAppeared_ && commentPosted_) {
        // Back to the first page, and the more cell back to its idle look, since any next-page
        // request in progress belongs to the range just dropped.
        comments->resetRange();
        moreArticlesActivityIndicator_->stopAnimating();
        moreArticlesTitleLabel_->setHidden(false);
    }
    // Cleared on every appearance, the first one too, so a posting before the first appearance
    // causes no reset: that listing starts from the first page anyway.
    commentPosted_ = false;
    hasAppeared_ = true;
    comments->list();
}

// The comments are listed as the view appears: their answers, the one entry
// point from outside, come to the loaded view, and so does everything else;
// its outlets are all there.
void BCListCommentsViewController::listDidComplete(bool success, const core::ErrorPtr& error) {
    // A completion arriving before the view loads is dropped, since everything below uses outlets.
    if (!isViewLoaded()) return;
    auto& comments = commentsRemoteArrayController();
    moreArticlesActivityIndicator_->stopAnimating();
    // The more prompt is hidden once every comment is retrieved.
    moreArticlesTitleLabel_->setHidden(comments->hasRetrievedAll());
    if (!success || error)
        CORE_LOG("%@", core::Value(error ? error->description() : std::string("the comments could not be listed")));
    // With comments held the data view stays and an error only shows as a HUD over the stack; with
    // none, the error view shows the error's text or the main bundle's "Aucun commentaire".
    if (!comments->arrangedObjects().empty()) {
        setState(ui::ContentStateData, true);
        if (error) {
            auto* navigation = navigationController();
            showHUDWithError(error, navigation ? navigation->view().get() : view().get());
        }
    } else {
        errorLabel_->setText(error ? textForError(error)
                                   : core::Bundle::mainBundle()->localizedString("Aucun commentaire"));
        setState(ui::ContentStateError, true);
    }
    // The table is reloaded only once its controller exists; a section built afresh by
    // sectionDescriptionAtIndex then includes the more cell only while comments remain.
    if (tableController_) tableController_->reloadData();
}

core::Ref<DODSectionDescriptionProtocol> BCListCommentsViewController::sectionDescriptionAtIndex(
    DODTableViewController&, long) {
    auto& comments = commentsRemoteArrayController();
    // A new section on each call, also kept in sectionDescription_ for the accessor.
    auto section = BCCommentArrayControllerSectionDescription::make(comments);
    // Comment rows do nothing when tapped: no selection is kept.
    section->automaticallyUpdatesSelection = false;
    // The more cell is added only when some comments are held and more remain, so an empty or
    // complete list has no extra cell.
    if (!comments->contentArray().empty() && !comments->hasRetrievedAll()) section->cells = {moreArticlesCell_};
    std::weak_ptr<core::Object> weak = weak_from_this();
    // The index is ignored: the more cell is the only extra cell the section is given.
    section->extraCellHandler = [weak](std::size_t) {
        if (auto self = std::static_pointer_cast<BCListCommentsViewController>(weak.lock())) self->moreCellTapped();
    };
    sectionDescription_ = section;
    return section;
}

void BCListCommentsViewController::moreCellTapped() {
    auto& comments = commentsRemoteArrayController();
    // Taps are ignored while a page is loading or when none remain, so each tap asks for at most
    // one page.
    if (moreArticlesActivityIndicator_->isAnimating() || comments->hasRetrievedAll()) return;
    moreArticlesTitleLabel_->setHidden(true);
    moreArticlesActivityIndicator_->startAnimating();
    // The next range is set before listing; listDidComplete stops the spinner when that page
    // answers.
    comments->setNextRange();
    comments->list();
}

void BCListCommentsViewController::setState(long state, bool animated) { states_.setState(state, animated); }
