/*
 * Builds the list of shows. create stores the checked dependencies and makes a show array
 * controller that fetches at once, before any view exists. The table controller is made on first
 * use over the tableView outlet and asks this screen for its single section, which lists the array
 * controller's objects. Choosing a row pushes a details page with the same dependencies.
 * viewDidLoad sets the title, back button, footer player and row look, and each viewWillAppear
 * asks for the list again and sends a page tag.
 */
#include "radio/screens/shows/KRShowsListViewController.h"

#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableControllerSlot.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/lists/TableView.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shows/KRShowDetailsViewController.h"

CORE_DEFINE_CLASS(KRShowsListViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRShowsListViewController>& c) {
                      // No factory is registered, so create is the only way to make this screen
                      // with its dependencies.
                      c.noFactory();  // made with its dependencies only
                  })

core::Ref<KRShowsListViewController> KRShowsListViewController::create(const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRShowsListViewController>();
    screen->dependencies_ = dependencies.checked();
    screen->showRemoteArrayController_ = KRShowRemoteArrayController::create();
    // Without a client, setClient is skipped.
    if (const auto& client = screen->dependencies_.client) screen->showRemoteArrayController_->setClient(client);
    // Fetching at creation lets rows exist before the table first asks for them.
    screen->showRemoteArrayController_->fetch(nullptr);
    return screen;
}

KRShowsListViewController::KRShowsListViewController() = default;

KRShowsListViewController::~KRShowsListViewController() = default;

const core::Ref<DODTableViewController>& KRShowsListViewController::tableController() {
    // The slot holds the table controller, built on first call over tableView with one section and
    // this screen as data source.
    return DODTableControllerSlot(tableController_, tableView_, 1, this);
}

// The index is ignored because there is only one section; each call makes a new description over
// the same array controller.
core::Ref<DODSectionDescriptionProtocol> KRShowsListViewController::sectionDescriptionAtIndex(DODTableViewController&,
                                                                                              long) {
    auto section = DODArrayControllerSectionDescription::make(showRemoteArrayController_);
    // The handler holds the screen weakly, because the screen owns the table that owns the section
    // that owns the handler.
    std::weak_ptr<core::Object> weak = weak_from_this();
    section->objectSelectedHandler = [weak](const core::Value& object) {
        if (auto self = std::static_pointer_cast<KRShowsListViewController>(weak.lock()))
            self->_didSelectShow(object.objectAs<KRShow>());
    };
    return section;
}

void KRShowsListViewController::_didSelectShow(const core::Ref<KRShow>& show) {
    // A selected object that is not a KRShow arrives as null and opens nothing.
    if (!show) return;
    auto page = KRShowDetailsViewController::initWithShow(show, dependencies_);
    // Nothing is pushed when the screen is not inside a navigation controller.
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void KRShowsListViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(core::Bundle::mainBundle()->localizedString("LES PODCASTS", "", "Localizable"));
    setupBackBarButtonItem();

    // The footer player is embedded in footerContainerView and kept here so it lives as long as
    // the screen.
    trackPlayerViewController_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView_.get(),
                                                                          dependencies_.radioPlayerController);

    // This is the first call after the outlets load, so the table controller is built here over
    // the loaded table view.
    if (const auto& table = tableController()) {
        table->view()->setRowHeight(RowHeight);
        table->view()->setBackgroundColor(gfx::Color::colorWithWhite(0.5));
    }
}

void KRShowsListViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    // Each appearance asks the service again; the stored rows from fetch stay until the answer
    // comes.
    showRemoteArrayController_->list(nullptr);
    // A new tagging controller is made for each appearance.
    std::make_shared<ATInternetController>()->markPage("list", "5");
}
