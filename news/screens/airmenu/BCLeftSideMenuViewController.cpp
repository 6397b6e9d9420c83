/*
 * Builds the left menu from two array controllers over the news document's context: instances_,
 * made in create with the user's own instance filtered out, and themas_, made lazily for the
 * selected instance. The selected thema and instance are made lazily too, as the user's own, when
 * nothing was set. reloadData fetches both lists and, with the view loaded, reloads the table and
 * re-selects their rows; the selection handlers in the table's sections tell the delegate, then
 * update the menu.
 */
#include "news/screens/airmenu/BCLeftSideMenuViewController.h"

#include "libs/tablekit/DODTableControllerSlot.h"
#include "news/screens/airmenu/BCInstanceMenuCellController.h"
#include "news/screens/airmenu/BCMenuSectionHeaderView.h"
#include "news/screens/airmenu/BCThemaMenuCellController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/resources/BCColors.h"
#include "platform/core/formats/Text.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/Bundle.h"
#include "platform/store/Predicate.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/MainThread.h"

CORE_DEFINE_CLASS(BCLeftSideMenuViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCLeftSideMenuViewController>& c) {
                      using C = BCLeftSideMenuViewController;
                      // Registered under these selector names so that controls can send the
                      // actions by name.
                      ui::registerAction(c, "showMyFluxInstance:", &C::showMyFluxInstance);
                      ui::registerAction(c, "showContestInstance:", &C::showContestInstance);
                  })

namespace {

core::Ref<store::ManagedObjectContext> newsContext() {
    return BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
}

// Compares by identity of the managed object and takes the first match; a null object, or one not
// in the list, gives no index.
std::optional<std::size_t> indexOf(const core::Array& objects, const core::Ref<store::ManagedObject>& object) {
    if (!object) return std::nullopt;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].objectAs<store::ManagedObject>() == object) return i;
    return std::nullopt;
}

}  // namespace

core::Ref<BCLeftSideMenuViewController> BCLeftSideMenuViewController::create() {
    auto menu = std::make_shared<BCLeftSideMenuViewController>();
    menu->instances_ = BCInstancesArrayController::create();
    menu->instances_->setFetchPredicate(store::Predicate::withFormat(
        "identifier != %@", {core::Value(static_cast<std::int64_t>(BCInstance::UserInstanceIdentifier))}));
    return menu;
}

const core::Ref<BCThema>& BCLeftSideMenuViewController::selectedThema() {
    // Made from the context when first asked, so the user thema is answered after
    // setSelectedInstance has cleared the choice.
    if (!selectedThema_) selectedThema_ = BCThema::getOrCreateUserThemaWithManagedObjectContext(newsContext());
    return selectedThema_;
}

const core::Ref<BCInstance>& BCLeftSideMenuViewController::selectedInstance() {
    if (!selectedInstance_)
        selectedInstance_ = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newsContext());
    return selectedInstance_;
}

void BCLeftSideMenuViewController::setSelectedInstance(core::Ref<BCInstance> instance) {
    // The same instance keeps the current thema. Setting null keeps both the thema and themas_,
    // and the next selectedInstance() answers the user's own instance again.
    if (instance == selectedInstance_) return;
    selectedInstance_ = std::move(instance);
    if (selectedInstance_) {
        selectedThema_.reset();
        themas_.reset();
    }
}

const core::Ref<BCThemasArrayController>& BCLeftSideMenuViewController::themaArrayController() {
    if (!themas_) themas_ = BCThemasArrayController::create(selectedInstance());
    return themas_;
}

const core::Ref<DODTableViewController>& BCLeftSideMenuViewController::tableController() {
    return DODTableControllerSlot(tableController_, tableView_, 2, nullptr);
}

void BCLeftSideMenuViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    tableController()->setDataSource(std::dynamic_pointer_cast<DODTableViewControllerDataSource>(ref()));
    tableView_->setTableHeaderView(headerView_);
    // 16 points is used when the feed button's title has no font; the size found is applied to
    // both buttons in the menu font.
    double buttonSize = 16;
    if (myFluxButton_->titleLabel() && myFluxButton_->titleLabel()->font())
        buttonSize = myFluxButton_->titleLabel()->font()->pointSize();
    for (const auto& button : {myFluxButton_, contestButton_}) {
        if (!button) continue;
        if (button->titleLabel()) button->titleLabel()->setFont(bc_menuCellFontWith(buttonSize));
        button->setTitleColor(bc_menuCellTextColor(), ui::ControlStateNormal);
        button->setTitleColor(bc_brivoAppColor().value_or(bc_backgroundColor()), ui::ControlStateHighlighted);
    }
    tableView_->setRowHeight(RowHeight);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setBackgroundView(nullptr);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setSeparatorColor(bc_menuBackgroundColor());
    tableView_->setAllowsMultipleSelection(true);
    tableView_->setSeparatorInset({0, 0, 0, 0});
    reloadData();
}

void BCLeftSideMenuViewController::reloadData() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Both lists are fetched even before the view loads, so the controllers hold current objects
    // when the table first asks.
    instances_->fetch(nullptr);
    themaArrayController()->fetch(nullptr);
    if (!isViewLoaded()) return;
    tableController()->reloadData();
    // Section 1 lists instances. The user's own instance is filtered out in create, so when it is
    // the selection no row is highlighted here.
    if (auto row = indexOf(instances_->arrangedObjects(), selectedInstance())) {
        instances_->setSelectionIndex(*row);
        tableView_->selectRowAtIndexPath(ui::IndexPath::forRow(static_cast<long>(*row), 1), true,
                                         ui::TableViewScrollPosition::None);
    }
    // themas_ is not null here: themaArrayController() above made it. Section 0 lists the themas,
    // and only this row is also scrolled into view.
    if (auto row = indexOf(themas_->arrangedObjects(), selectedThema())) {
        themas_->setSelectionIndex(*row);
        auto path = ui::IndexPath::forRow(static_cast<long>(*row), 0);
        tableView_->selectRowAtIndexPath(path, true, ui::TableViewScrollPosition::None);
        tableView_->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, true);
    }
}

core::Ref<DODSectionDescriptionProtocol> BCLeftSideMenuViewController::sectionDescriptionAtIndex(
    DODTableViewController&, long index) {
    // The handlers hold the menu weakly, so the sections that store them do not keep it alive; a
    // handler that finds it gone, or an object of another class, does nothing.
    core::WeakRef<BCLeftSideMenuViewController> weak = std::static_pointer_cast<BCLeftSideMenuViewController>(ref());
    if (index == 0) {
        auto section = DODArrayControllerSectionDescription::make(themaArrayController());
        section->controllerClass = &BCThemaMenuCellController::staticClass();
        section->preserveSelectionFlag = true;
        section->objectSelectedHandler = [weak](const core::Value& object) {
            auto self = weak.lock();
            auto thema = object.objectAs<BCThema>();
            if (!self || !thema) return;
            if (auto d = self->delegate()) d->didSelectThema(*self, thema);
            self->setSelectedThema(thema);
        };
        return section;
    }
    if (index == 1) {
        auto section = DODArrayControllerSectionDescription::make(instances_);
        section->controllerClass = &BCInstanceMenuCellController::staticClass();
        section->preserveSelectionFlag = true;
        section->objectSelectedHandler = [weak](const core::Value& object) {
            auto self = weak.lock();
            auto instance = object.objectAs<BCInstance>();
            if (!self || !instance) return;
            if (auto d = self->delegate()) d->didSelectInstance(*self, instance);
            // A different instance drops selectedThema_ and themas_, so the thema list is rebuilt
            // for it the next time themaArrayController() is asked, as reloadData does.
            self->setSelectedInstance(instance);
        };
        return section;
    }
    return nullptr;
}

core::Ref<ui::View> BCLeftSideMenuViewController::viewForHeaderInSection(DODTableViewController&, long section) {
    // Each call makes a new header view; only section 0 gets a title, and section 1's stays empty.
    if (section != 0 && section != 1) return nullptr;
    auto header = BCMenuSectionHeaderView::sectionHeaderView();
    std::string title;
    if (section == 0) {
        std::string format = BCKitLocalizedString("SUR %@");
        std::string name = core::uppercasedText(selectedInstance() ? selectedInstance()->name() : std::string());
        auto at = format.find("%@");
        // Only the first "%@" is replaced: the format "SUR %@" and an instance named Sport give
        // "SUR SPORT". A translation without "%@" is shown unchanged.
        title = at == std::string::npos ? format : format.replace(at, 2, name);
    }
    if (header->titleLabel()) header->titleLabel()->setText(title);
    return header;
}

void BCLeftSideMenuViewController::showMyFluxInstance(core::Object*) {
    // Always the user's own instance, made if needed; the menu's own selection is left as it is
    // and only the delegate hears of it.
    auto own = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newsContext());
    if (auto d = delegate()) d->didSelectInstance(*this, own);
}

std::string BCLeftSideMenuViewController::contestURLString() {
    auto host = BCClient::sharedClient()->hostURL();
    return (host ? host->absoluteString() : std::string()) +
           core::Bundle::mainBundle()->localizedString("concours_relative_url", "");
}

void BCLeftSideMenuViewController::showContestInstance(core::Object*) {
    auto url = core::URL::parse(contestURLString());
    auto application = ui::Application::sharedApplication();
    // An address that does not parse, or that the application cannot open, does nothing.
    if (url && application->canOpenURL(*url)) application->openURL(*url);
}
