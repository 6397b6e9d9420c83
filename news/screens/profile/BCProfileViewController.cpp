/*
 * Runs the profile screen. initWithUser stores the reader and instance and observes the shared
 * client's login and logout posts. viewDidLoad styles the table, embeds the data source's header
 * controller and reads the dossiers, and the table controller then asks this screen for its
 * section description and section title view. The dossier list controller is made lazily for the
 * current user and dropped on login or logout, so the next read builds one for the new reader.
 */
#include "news/screens/profile/BCProfileViewController.h"

#include "libs/tablekit/DODTableControllerSlot.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/dossier/BCDossierCellController.h"
#include "news/screens/profile/BCProfileSectionHeaderView.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/sheets/AlertView.h"

// Registers subscribeToDossierToggle under the name "subscribeToDossierToggle:", so buttons wired
// by that name reach this screen.
CORE_DEFINE_CLASS(BCProfileViewController, BCBaseViewController, [](core::ClassBuilder<BCProfileViewController>& c) {
    using C = BCProfileViewController;
    ui::registerAction(c, "subscribeToDossierToggle:", &C::subscribeToDossierToggle);
})

namespace {

// The navigation bar's colour: its bar tint, else its tint.
std::optional<gfx::Color> barColor(ui::ViewController& screen) {
    auto* navigation = screen.navigationController();
    if (!navigation || !navigation->navigationBar()) return std::nullopt;
    const auto& bar = navigation->navigationBar();
    // With no bar tint set, it falls back to the bar's tint colour, which may itself be empty.
    if (auto tint = bar->barTintColor()) return tint;
    return bar->tintColor();
}

}  // namespace

core::Ref<BCProfileViewController> BCProfileViewController::initWithUser(core::Ref<BCUser> user,
                                                                         core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCProfileViewController>();
    screen->user_ = std::move(user);
    screen->instance_ = std::move(instance);
    // The closures hold the screen weakly, so observing never keeps it alive, and a notification
    // after it is gone does nothing.
    std::weak_ptr<BCProfileViewController> weak = screen;
    auto& center = core::NotificationCenter::defaultCenter();
    screen->loginToken_ = center.addObserver(BCClientDidLoginNotification, BCClient::sharedClient().get(),
                                             [weak](const core::Notification&) {
                                                 if (auto self = weak.lock()) self->didLogin();
                                             });
    screen->logoutToken_ = center.addObserver(BCClientDidLogoutNotification, BCClient::sharedClient().get(),
                                              [weak](const core::Notification&) {
                                                  if (auto self = weak.lock()) self->didLogout();
                                              });
    return screen;
}

BCProfileViewController::~BCProfileViewController() {
    core::NotificationCenter::defaultCenter().removeObserver(loginToken_);
    core::NotificationCenter::defaultCenter().removeObserver(logoutToken_);
}

const core::Ref<BCUserDossiersRemoteArrayController>& BCProfileViewController::userDossiersRemoteArrayController() {
    // Built at most once per reader, because didLogin and didLogout clear dossiers_; with no user
    // it stays null, so callers test the result.
    if (!dossiers_ && user_) dossiers_ = BCUserDossiersRemoteArrayController::create(user_);
    return dossiers_;
}

const core::Ref<DODTableViewController>& BCProfileViewController::tableController() {
    return DODTableControllerSlot(tableController_, tableView_, 1, this);
}

void BCProfileViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    // Without a navigation controller or a bar colour, the table keeps its own background.
    auto color = barColor(*this);
    if (color) tableView_->setBackgroundColor(*color);
    // Keeps the label's point size in the profile face, or 15 when it has no font.
    footerLabel_->setFont(bc_profileFontWith(footerLabel_->font() ? footerLabel_->font()->pointSize() : 15));
    footerLabel_->setTextColor(bc_brivoFrProfileFooterTextColor());

    auto dataSource = dataSource_.lock();
    // Asked only here, once per view load; a data source that is gone or does not answer leaves
    // the screen without a header.
    if (dataSource && dataSource->answersHeaderViewController())
        headerViewController_ = dataSource->headerViewControllerForProfileViewController(*this);
    if (headerViewController_) {
        // Containment order: add the child, place its view in headerView_, then announce the move;
        // pinToEdges makes the header fill its container.
        addChildViewController(headerViewController_);
        auto header = headerViewController_->view();
        headerView_->addSubview(header);
        headerViewController_->didMoveToParentViewController(this);
        ui::pinToEdges(*headerView_, header, "contentHeaderView");
    }

    tableView_->setRowHeight(RowHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setSeparatorColor(gfx::Color::fromRGB255(210, 210, 210, 0.2));
    tableView_->setSeparatorInset({0, 20.0, 0, 0});
    tableView_->setTableHeaderView(headerView_);
    footerView_->setBackgroundColor(bc_brivoFrProfileSectionBackgroundColor());

    // Set up the table controller before readDossiers, because reloadData reloads through
    // tableController_ only when it is set.
    tableController();
    readDossiers();
}

void BCProfileViewController::readDossiers() {
    // The first reloadData shows what fetch gave before the list arrives; with no controller (no
    // user) it still reloads to show the footer.
    if (auto& dossiers = userDossiersRemoteArrayController()) dossiers->fetch();
    reloadData();
    if (auto& dossiers = userDossiersRemoteArrayController()) {
        std::weak_ptr<BCProfileViewController> weak = std::static_pointer_cast<BCProfileViewController>(ref());
        // A screen closed before the answer is skipped; on error the HUD goes over the navigation
        // controller's view when there is one, else over this view, and the rows stay as they are.
        dossiers->listObjectsWithCompletionBlock([weak](bool, core::ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            if (error) {
                auto* navigation = self->navigationController();
                self->showHUDWithError(error, navigation ? navigation->view().get() : self->view().get());
                CORE_LOG("%@", error);
                return;
            }
            self->reloadData();
        });
    }
}

void BCProfileViewController::viewWillAppear(bool animated) {
    BCBaseViewController::viewWillAppear(animated);
    // Refetches on each appearance, so the rows follow the store; nothing is fetched without a
    // user.
    if (auto& dossiers = userDossiersRemoteArrayController()) dossiers->fetch();
    if (tableController_) tableController_->reloadData();
}

// A sign-in or sign-out and the dossiers' answers can come before the view
// loads: reloadData shows on the loaded view only (which reloads as it
// loads). Everything else runs on the loaded view, whose outlets are all
// there.
void BCProfileViewController::reloadData() {
    if (!isViewLoaded()) return;
    // Example: after a logout dossiers_ is null, so empty is true and the footer shows; with three
    // arranged dossiers it is removed.
    bool empty = !dossiers_ || dossiers_->arrangedObjects().empty();
    tableView_->setTableFooterView(empty ? footerView_ : nullptr);
    if (tableController_) tableController_->reloadData();
}

core::Ref<DODSectionDescriptionProtocol> BCProfileViewController::sectionDescriptionAtIndex(DODTableViewController&,
                                                                                            long) {
    // A new description wraps whatever dossiers_ holds at the call, which is null after a logout;
    // its rows use the dossier cell controller at RowHeight.
    auto section = BCProfileArrayControllerSectionDescription::make(dossiers_);
    section->setInstance(instance_);
    section->controllerClass = &BCDossierCellController::staticClass();
    section->rowHeight = RowHeight;
    std::weak_ptr<BCProfileViewController> weak = std::static_pointer_cast<BCProfileViewController>(ref());
    section->objectSelectedHandler = [weak](const core::Value& object) {
        // A null dossier is dropped by didSelectDossier.
        if (auto self = weak.lock()) self->didSelectDossier(object.objectAs<BCDossier>());
    };
    return section;
}

core::Ref<ui::View> BCProfileViewController::viewForHeaderInSection(DODTableViewController&, long) {
    // Loaded from the interface file on every request, so the table gets null when loading fails;
    // black replaces the application colour that configure gave the title.
    auto header = BCProfileSectionHeaderView::loadFromKitBundle();
    if (header)
        if (auto title = header->titleLabel()) {
            title->setText(BCKitLocalizedString("MES ABONNEMENTS"));
            title->setTextColor(gfx::Color::black());
        }
    return header;
}

void BCProfileViewController::didSelectDossier(const core::Ref<BCDossier>& dossier) {
    auto delegate = delegate_.lock();
    // Tells the delegate only when it is still alive, has opted in through
    // answersDidSelectDossier, and the row held a dossier.
    if (dossier && delegate && delegate->answersDidSelectDossier()) delegate->didSelectDossier(*this, dossier);
}

// The reader who signed in now (after a logout, or another reader): their
// dossiers replace the list, read as when the view loads (now, on a loaded
// view; else as it loads).
void BCProfileViewController::didLogin() {
    // currentUser may be null; then no list controller is made and the read only reloads to the
    // footer. Clearing dossiers_ first makes a new controller for the new reader.
    user_ = BCUser::currentUser();
    dossiers_ = nullptr;
    if (isViewLoaded()) readDossiers();
}

void BCProfileViewController::didLogout() {
    user_ = nullptr;
    dossiers_ = nullptr;
    reloadData();
}

void BCProfileViewController::subscribeToDossierToggle(core::Object* sender) {
    auto* button = dynamic_cast<ui::Button*>(sender);
    if (!button || !dossiers_) return;
    // The button's bounds in table coordinates; their origin picks the row it sits in, with no
    // index path outside every row.
    gfx::Rect inTable = button->convertRectToView(button->bounds(), tableView_.get());
    auto indexPath = tableView_->indexPathForRowAtPoint(inTable.origin);
    if (!indexPath) return;
    // The row's dossier as the store has it now: the rows are reloaded after
    // every unfollow, so a row never stands for a dossier it does not show,
    // and a row past the list's end acts on nothing.
    const auto& dossiers = dossiers_->arrangedObjects();
    // Example: with 2 arranged dossiers, rows 0 and 1 act and row 2 returns.
    if (indexPath->row < 0 || static_cast<std::size_t>(indexPath->row) >= dossiers.size()) return;
    auto dossier = dossiers[static_cast<std::size_t>(indexPath->row)].objectAs<BCDossier>();
    if (!dossier) return;
    // The completion keeps a strong reference so it can restore the button; being selected and
    // disabled while the request runs blocks a second tap.
    auto buttonRef = std::static_pointer_cast<ui::Button>(button->shared_from_this());
    buttonRef->setSelected(true);
    buttonRef->setUserInteractionEnabled(false);
    std::weak_ptr<BCProfileViewController> weak = std::static_pointer_cast<BCProfileViewController>(ref());
    BCClient::sharedClient()->removeDossier(dossier->identifier(),
                                            [weak, buttonRef](bool success, core::ErrorPtr error) {
                                                if (auto self = weak.lock())
                                                    self->unfollowDidComplete(buttonRef, success, error);
                                            });
}

void BCProfileViewController::unfollowDidComplete(const core::Ref<ui::Button>& button, bool success,
                                                  const core::ErrorPtr& error) {
    button->setUserInteractionEnabled(true);
    button->setSelected(false);
    if (success) {
        // The unfollowed dossier leaves the list: the rows are read again
        // from the store and shown (the footer comes in when none is left).
        if (dossiers_) dossiers_->fetch();
        reloadData();
        return;
    }
    CORE_LOG("%@", error);
    // On failure the error is logged and an alert with no delegate and a single close button
    // appears; the row stays.
    auto alert = std::make_shared<ui::AlertView>(
        BCKitLocalizedString("Echec de suppression"), BCKitLocalizedString("Un problème est survenu"),
        std::weak_ptr<ui::AlertViewDelegate>(), BCKitLocalizedString("Fermer"));
    alert->show();
}
