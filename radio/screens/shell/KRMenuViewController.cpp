/*
 * Builds the side menu: a profile header, a search bar and a five-section table, each section fed
 * by its own array controller with rows drawn by KRMenuItemCellController. create stores the
 * player controller and then runs setUp, which registers the notifications, starts the fetches and
 * adds the key-value observations; the destructor removes them. Taps go through selectItem, which
 * maps an item to its index path, remembers it in lastSelectedItem_ and highlights the row before
 * the delegate is told. Fetch completions, reloads and observation callbacks call restoreSelection
 * or selectItem again, so the remembered or playing item stays highlighted as the rows change.
 */
#include "radio/screens/shell/KRMenuViewController.h"

#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableControllerSlot.h"
#include "news/services/lists/BCInstanceRemoteArrayController.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/Bundle.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/SortDescriptor.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/nib/Nib.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRMenuShowRemoteArrayController.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/lists/KRVideoChannelArrayController.h"
#include "radio/core/model/KRMenuItemThemaObject.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/shell/KRMenuItemCellController.h"
#include "radio/screens/shell/KRMenuSectionHeaderView.h"
#include "radio/screens/base/KRLocalized.h"

CORE_DEFINE_CLASS(KRMenuViewController, KRBaseViewController, [](core::ClassBuilder<KRMenuViewController>& c) {
    using C = KRMenuViewController;
    c.noFactory();  // made with its dependencies only
    // Lets the header button's "showProfile:" target-action reach showProfile.
    ui::registerAction(c, "showProfile:", &C::showProfile);
})

namespace {
// These three contexts tell apart, in observeValueForKeyPath, the player's radio, the instance
// list and the show list. Only their identity matters.
const char* const MenuContext = "diz.tenvora.kKRMenuViewControllerContext";
const char* const InstancesContext = "diz.tenvora.kKRMenuViewControllerInstancesContext";
const char* const ShowsContext = "diz.tenvora.kKRMenuViewControllerShowsContext";

// The index of `item` (by identity) among `objects`.
std::optional<long> indexOf(const core::Array& objects, const core::Value& item) {
    // Items are compared by identity, so an equal but distinct object is not found. Example: with
    // objects [a, b, c] and item b, the result is 1. An item that is not an object gives no index.
    if (!item.isObject()) return std::nullopt;
    const core::Object* wanted = item.object().get();
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].isObject() && objects[i].object().get() == wanted) return static_cast<long>(i);
    return std::nullopt;
}
}  // namespace

core::Ref<KRMenuViewController> KRMenuViewController::create(const KRScreenDependencies& dependencies) {
    auto menu = std::make_shared<KRMenuViewController>();
    // The player controller must be in place before setUp, which observes its "radio" key.
    menu->radioPlayerController_ = dependencies.checked().radioPlayerController;
    // setUp runs after make_shared because it calls shared_from_this, which needs an owning
    // shared_ptr to exist.
    menu->setUp();
    return menu;
}

KRMenuViewController::KRMenuViewController() = default;

KRMenuViewController::~KRMenuViewController() {
    // Every block registered in setUp is removed through the token it returned.
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    // observing_ is set at the end of setUp, after all three addObserver calls, so these three
    // removals match them.
    if (observing_) {
        radioPlayerController_->removeObserver(*this, "radio", MenuContext);
        instances_->removeObserver(*this, "arrangedObjects", InstancesContext);
        shows_->removeObserver(*this, "arrangedObjects", ShowsContext);
    }
}

void KRMenuViewController::setUp() {
    // Each callback captures this weak pointer, so a notification or fetch completion that arrives
    // after the menu is gone does nothing.
    std::weak_ptr<KRMenuViewController> weak = std::static_pointer_cast<KRMenuViewController>(shared_from_this());
    auto& center = core::NotificationCenter::defaultCenter();
    tokens_.push_back(
        center.addObserver(KRRadiosDidChangeSignificantlyNotification, nullptr, [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->radiosDidChangeSignificantly();
        }));
    tokens_.push_back(center.addObserver(KRRadioPlayerViewControllerDidSelectFooterNotificationName, nullptr,
                                         [weak](const core::Notification&) {
                                             if (auto self = weak.lock()) self->radioPlayerDidSelectFooter();
                                         }));
    // The header follows the session wherever it changes (the settings in
    // the centre, a login over the side panel): the menu, always on screen
    // beside the centre, does not appear again to read it.
    for (const char* name : {BCClientDidLoginNotification, BCClientDidLogoutNotification})
        tokens_.push_back(center.addObserver(name, BCClient::sharedClient().get(), [weak](const core::Notification&) {
            // Before the view loads the labels do not exist; viewDidLoad calls updateHeader
            // itself.
            if (auto self = weak.lock(); self && self->isViewLoaded()) self->updateHeader();
        }));
    radios_ = KRRadioRemoteArrayController::create();
    // Many stored radios are read over several turns: the radio played
    // meanwhile is marked once they are there.
    radios_->fetchOverTurns([weak] {
        if (auto self = weak.lock()) self->radiosFetched();
    });
    // The two fixed items are made once and kept, so indexPathForItem and didSelectShow can
    // recognise them by pointer.
    whatTrackItem_ = std::make_shared<KRMenuItemObject>(localized("C'est quoi ce titre ?"));
    allShowsItem_ = std::make_shared<KRMenuItemObject>(localized("Tous les podcasts"));
    shows_ = KRMenuShowRemoteArrayController::initWithItem(allShowsItem_);
    shows_->fetch();
    showItems_ = std::make_shared<HSArrayController>();
    showItems_->setAutomaticallyRearrangesObjects(true);
    // showItems_ starts from the show controller's current rows and is refilled by the
    // ShowsContext observation.
    showItems_->setContent(core::Value(shows_->arrangedObjects()));
    shows_->addObserver(*this, "arrangedObjects", core::ObservingOptionNone, ShowsContext);
    videos_ = KRVideoChannelArrayController::create();
    videos_->fetch();
    instances_ = BCInstanceRemoteArrayController::create();
    instances_->fetch();
    themas_ = std::make_shared<HSArrayController>();
    themas_->setAutomaticallyRearrangesObjects(true);
    whatTrackItems_ = std::make_shared<HSArrayController>();
    whatTrackItems_->setAutomaticallyRearrangesObjects(true);
    // The what-track section holds this single fixed item, at row 0 as indexPathForItem assumes.
    whatTrackItems_->setContent(core::Value(core::Array{core::Value(whatTrackItem_)}));
    radioPlayerController_->addObserver(*this, "radio", core::ObservingOptionNone, MenuContext);
    // Instances listed after the menu was made fill the news section: the
    // listing saves the news store, the menu fetches them again.
    instances_->addObserver(*this, "arrangedObjects", core::ObservingOptionNone, InstancesContext);
    // Only saves of the instance controller's own store context trigger a refetch. The
    // InstancesContext observation then decides whether the news section must be rebuilt.
    tokens_.push_back(center.addObserver(store::ManagedObjectContext::DidSaveNotification,
                                         instances_->managedObjectContext().get(), [weak](const core::Notification&) {
                                             if (auto self = weak.lock()) self->instances_->fetch();
                                         }));
    observing_ = true;
    // The news section is filled from whatever instances are already arranged, possibly none. The
    // table itself does not exist yet.
    reloadThemas();
}

core::Ref<BCInstance> KRMenuViewController::firstInstance() const {
    const core::Array& instances = instances_->arrangedObjects();
    // Gives null when no instance is arranged; showProfile and shouldBeginEditing pass that null
    // on to the delegate.
    return instances.empty() ? nullptr : instances.front().objectAs<BCInstance>();
}

const core::Ref<ui::SearchBar>& KRMenuViewController::searchBar() {
    // The bar is made lazily at a fixed 225 by 44, so every caller shares the same one.
    if (!searchBar_) searchBar_ = std::make_shared<ui::SearchBar>(gfx::Rect{0, 0, 225, 44});
    return searchBar_;
}

const core::Ref<DODTableViewController>& KRMenuViewController::tableController() {
    return DODTableControllerSlot(tableController_, tableView(), NumberOfSections, this);
}

void KRMenuViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    view()->setBackgroundColor(kr_menuItemNormalBackgroundColor());
    if (auto table = tableView()) {
        // Called for its effect: tableController_ exists before reloadTable below, which skips the
        // reload while it is null.
        tableController();
        table->setRowHeight(44.0);
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
        // Light grey at 20% opacity.
        table->setSeparatorColor(gfx::Color{210 / 255.0, 210 / 255.0, 210 / 255.0, 0.2});
        table->setSeparatorInset({0, 40.0, 0, 0});
        table->setBackgroundColor(kr_menuItemNormalBackgroundColor());
    }
    if (auto header = headerView()) {
        // The button covers the whole header and resizes with it, so a tap anywhere on the header
        // reaches showProfile.
        headerButton_ = std::make_shared<ui::Button>(header->bounds());
        headerButton_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        headerButton_->addTarget(shared_from_this(), "showProfile:", ui::ControlEventTouchUpInside);
        header->addSubview(headerButton_);
    }
    // Runs after the button exists, so the button's accessibility label is set too.
    updateHeader();
    auto& bar = searchBar();
    // Setting the delegate lets shouldBeginEditing intercept taps on the bar.
    bar->setDelegate(std::static_pointer_cast<KRMenuViewController>(shared_from_this()));
    configureSearchBar(*bar);
    bar->setShowsCancelButton(false);
    navigationItem()->setLeftBarButtonItems({ui::BarButtonItem::withCustomView(bar)});
    reloadTable();
    // The table is reloaded and then the remembered item is highlighted. Before any choice,
    // lastSelectedItem_ holds no object and nothing is selected.
    restoreSelection();
}

// The header: the signed-in reader's name and "Voir mon profil", or the
// invitation to sign in.
void KRMenuViewController::updateHeader() {
    auto user = BCUser::currentUser();
    if (auto title = headerTitleLabel()) {
        title->setFont(kr_mediumFontWith(15));
        title->setTextColor(kr_menuItemSelectedTextColor());
        title->setText(user ? user->nameDescription() : localized("Connectez-vous"));
    }
    if (auto subtitle = headerSubtitleLabel()) {
        subtitle->setFont(kr_bookFontWith(12));
        subtitle->setTextColor(kr_menuItemTextColor());
        subtitle->setText(user ? localized("Voir mon profil") : localized("à Kestrel Radio"));
    }
    // The button over the header is what a screen reader meets: it says
    // what the header says.
    if (headerButton_) {
        // Example: when signed in, the label is the user's name description, a space and "Voir mon
        // profil". When signed out, it joins the two sign-in strings with a space.
        std::string name = user ? user->nameDescription() + " " + localized("Voir mon profil")
                                : localized("Connectez-vous") + " " + localized("à Kestrel Radio");
        headerButton_->setAccessibilityLabel(std::move(name));
    }
}

void KRMenuViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    // The header is refreshed on each appearance, in addition to the login and logout
    // notifications.
    updateHeader();
    std::weak_ptr<KRMenuViewController> weak = std::static_pointer_cast<KRMenuViewController>(shared_from_this());
    shows_->listObjectsWithCompletionBlock([weak](bool success, core::ErrorPtr error) {
        // Once the show list answers without error, the remembered row is highlighted again. A
        // failure leaves the selection as it was.
        if (auto self = weak.lock(); self && success && !error) self->restoreSelection();
    });
}

void KRMenuViewController::viewDidLayoutSubviews() {
    KRBaseViewController::viewDidLayoutSubviews();
    if (auto header = headerView()) {
        gfx::Rect frame = header->frame();
        // Only the width follows the view; the height and origin stay as laid out.
        frame.size.width = view()->bounds().size.width;
        header->setFrame(frame);
    }
}

std::string KRMenuViewController::sectionTitle(long section) {
    switch (section) {
        case SectionNews:
            return localized("LES ACTUALITES");
        case SectionRadios:
            return localized("LES WEB RADIOS");
        case SectionWhatTrack:
            return localized("C'EST QUOI CE TITRE ?");
        case SectionShows:
            return localized("LES PODCASTS");
        case SectionVideos:
            return localized("LES VIDEOS");
        default:
            return "";
    }
}

void KRMenuViewController::reloadThemas() {
    // The list is cleared first, so with no instance the news section is empty and themaInstance_
    // is null.
    themas_->setContent(core::Value(core::Array{}));
    auto instance = firstInstance();
    // Remembered so that the InstancesContext observation can skip the rebuild while the first
    // instance stays the same.
    themaInstance_ = instance;
    if (!instance) return;
    auto themas = instance->themaSet();
    core::Array sorted;
    for (const auto& thema : themas) sorted.push_back(core::Value(thema));
    // The themas come from a set, so they are sorted by BCThema's descriptors to give a stable
    // order before being wrapped as menu items.
    store::SortDescriptor::sortValues(sorted, BCThema::themaSortDescriptors());
    core::Array items;
    for (const auto& thema : sorted)
        items.push_back(core::Value(std::make_shared<KRMenuItemThemaObject>(thema.objectAs<BCThema>())));
    themas_->setContent(core::Value(items));
}

core::Ref<DODSectionDescriptionProtocol> KRMenuViewController::sectionDescriptionAtIndex(DODTableViewController&,
                                                                                         long index) {
    // The handlers capture the menu weakly; a tap that arrives after the menu is gone does
    // nothing.
    std::weak_ptr<KRMenuViewController> weak = std::static_pointer_cast<KRMenuViewController>(shared_from_this());
    core::Ref<HSArrayController> controller;
    std::function<void(const core::Value&)> handler;
    switch (index) {
        case SectionNews:
            controller = themas_;
            handler = [weak](const core::Value& item) {
                if (auto self = weak.lock()) self->didSelectThema(item);
            };
            break;
        case SectionRadios:
            controller = radios_;
            handler = [weak](const core::Value& item) {
                if (auto self = weak.lock()) self->didSelectRadio(item);
            };
            break;
        case SectionWhatTrack:
            controller = whatTrackItems_;
            handler = [weak](const core::Value& item) {
                if (auto self = weak.lock()) self->didSelectWhatIsThisTrack(item);
            };
            break;
        case SectionShows:
            controller = showItems_;
            handler = [weak](const core::Value& item) {
                if (auto self = weak.lock()) self->didSelectShow(item);
            };
            break;
        case SectionVideos:
            controller = videos_;
            handler = [weak](const core::Value& item) {
                if (auto self = weak.lock()) self->didSelectVideoChannel(item);
            };
            break;
        default:
            // An index outside 0..4 describes no section.
            return nullptr;
    }
    auto section = DODArrayControllerSectionDescription::make(controller);
    // Every section draws its rows with the same cell controller class, looked up by name.
    section->controllerClass = core::Class::named("KRMenuItemCellController");
    section->preserveSelectionFlag = true;
    section->objectSelectedHandler = std::move(handler);
    // Each row ticks the radio of the menu's player controller.
    section->cellControllerMadeHandler = [player = radioPlayerController_](DODCellController& row) {
        if (auto* item = dynamic_cast<KRMenuItemCellController*>(&row)) item->setRadioPlayerController(player);
    };
    // Example: section 3 is identified as "menu-3".
    section->setSectionIdentifier("menu-" + std::to_string(index));
    return section;
}

core::Ref<ui::View> KRMenuViewController::viewForHeaderInSection(DODTableViewController&, long section) {
    // A fresh header is loaded from the nib on every call. A missing nib, an empty result, or a
    // last object that is not a KRMenuSectionHeaderView gives no header.
    auto nib = ui::Nib::nibWithNibName("KRMenuSectionHeaderView", core::Bundle::mainBundle());
    if (!nib) return nullptr;
    auto objects = nib->instantiateWithOwner(nullptr);
    if (objects.empty()) return nullptr;
    auto header = std::dynamic_pointer_cast<KRMenuSectionHeaderView>(objects.back());
    if (!header) return nullptr;
    if (auto label = header->titleLabel()) {
        label->setText(sectionTitle(section));
        label->setFont(kr_menuSectionFontWith(12.0));
    }
    return header;
}

std::optional<ui::IndexPath> KRMenuViewController::indexPathForItem(const core::Value& item) const {
    if (!item.isObject()) return std::nullopt;
    const core::Object* object = item.object().get();
    if (!object) return std::nullopt;
    // A radio is looked up only in the radio section. A radio not yet arranged, such as during a
    // fetch over turns, gives no path.
    if (dynamic_cast<const KRRadio*>(object)) {
        if (auto row = indexOf(radios_->arrangedObjects(), item)) return ui::IndexPath{SectionRadios, *row};
        return std::nullopt;
    }
    if (object == whatTrackItem_.get()) return ui::IndexPath{SectionWhatTrack, 0};
    if (dynamic_cast<const KRMenuItemThemaObject*>(object)) {
        if (auto row = indexOf(themas_->arrangedObjects(), item)) return ui::IndexPath{SectionNews, *row};
        return std::nullopt;
    }
    // The all-shows item is matched by pointer because it is not a KRShow; both kinds live in
    // showItems_.
    if (dynamic_cast<const KRShow*>(object) || object == allShowsItem_.get()) {
        if (auto row = indexOf(showItems_->arrangedObjects(), item)) return ui::IndexPath{SectionShows, *row};
    }
    // Video channels, and anything else, give no path, so they are never remembered or
    // highlighted.
    return std::nullopt;
}

bool KRMenuViewController::selectItem(const core::Value& item) {
    auto indexPath = indexPathForItem(item);
    if (!indexPath) return false;
    // The item is remembered even when the view is not loaded, so restoreSelection can highlight
    // it later.
    lastSelectedItem_ = item;
    if (auto table = tableView(); table && isViewLoaded()) {
        // The table knows its rows only once it has asked for them.
        if (table->numberOfSections() > indexPath->section &&
            table->numberOfRowsInSection(indexPath->section) > indexPath->row)
            table->selectRowAtIndexPath(*indexPath, true, ui::TableViewScrollPosition::None);
    }
    // True means the item has a row in the data, whether or not a row was highlighted; the
    // didSelect methods use this to decide whether to act.
    return true;
}

// When nothing is remembered, or the remembered item's row is gone, this does nothing and keeps
// the old remembered value.
void KRMenuViewController::restoreSelection() { selectItem(lastSelectedItem_); }

void KRMenuViewController::didSelectThema(const core::Value& item) {
    // A thema that has no row is ignored, and the delegate is not told.
    if (!selectItem(item)) return;
    auto themaItem = item.objectAs<KRMenuItemThemaObject>();
    if (auto d = delegate(); d && themaItem) d->menuVcDidSelectThema(*this, themaItem->thema());
}

void KRMenuViewController::didSelectRadio(const core::Value& item) {
    if (!selectItem(item)) return;
    auto radio = item.objectAs<KRRadio>();
    // The player's radio changes before the delegate hears of it. The menu's own "radio"
    // observation then reselects this same row.
    radioPlayerController_->setRadio(radio);
    if (auto d = delegate()) d->menuVcDidSelectRadio(*this, radio);
}

void KRMenuViewController::didSelectWhatIsThisTrack(const core::Value& item) {
    if (!selectItem(item)) return;
    if (auto d = delegate()) d->menuVcDidSelectWhatIsThisTrack(*this);
}

void KRMenuViewController::didSelectShow(const core::Value& item) {
    if (!selectItem(item)) return;
    auto d = delegate();
    if (!d) return;
    // The all-shows item is matched by pointer; any other item is handed on as a KRShow.
    if (item.isObject() && item.object().get() == allShowsItem_.get())
        d->menuVcDidSelectAllShows(*this);
    else
        d->menuVcDidSelectShow(*this, item.objectAs<KRShow>());
}

void KRMenuViewController::didSelectVideoChannel(const core::Value& item) {
    // The remembered choice stays: the restore highlights it again.
    if (auto d = delegate()) d->menuVcDidSelectVideoChannel(*this, item.objectAs<KRVideoChannel>());
    restoreSelection();
}

void KRMenuViewController::showProfile(core::Object*) {
    // May pass a null instance when none is arranged.
    if (auto d = delegate()) d->menuVcDidSelectProfileFromInstance(*this, firstInstance());
}

bool KRMenuViewController::shouldBeginEditing(ui::SearchBar&) {
    if (auto d = delegate()) d->menuVcDidSelectSearchFromInstance(*this, firstInstance());
    // Returning false keeps the bar from editing; the tap only asks the delegate to open the
    // search.
    return false;
}

// The sections are built again, the news section from the first
// instance's themas (each listed once).
void KRMenuViewController::reloadTable() {
    reloadThemas();
    // The themas are rebuilt even before the table exists; the table controller and the table
    // reload only once tableController_ has been made.
    if (!tableController_) return;
    tableController_->reloadData();
    if (auto table = tableView()) table->reloadData();
}

void KRMenuViewController::radiosDidChangeSignificantly() {
    std::weak_ptr<KRMenuViewController> weak = std::static_pointer_cast<KRMenuViewController>(shared_from_this());
    // A significant change refetches the radios over turns. The table reloads and the selection is
    // marked only when that fetch completes.
    radios_->fetchOverTurns([weak] {
        if (auto self = weak.lock()) {
            self->reloadTable();
            self->radiosFetched();
        }
    });
}

void KRMenuViewController::radiosFetched() {
    // A radio chosen while they were read is marked now.
    if (markPlayedRadioWhenFetched_) {
        // The flag is cleared on reading, so one radio change is marked at most once.
        markPlayedRadioWhenFetched_ = false;
        selectItem(core::Value(radioPlayerController_->radio()));
        return;
    }
    restoreSelection();
}

// Choosing the footer highlights the playing radio's row without changing the player.
void KRMenuViewController::radioPlayerDidSelectFooter() { selectItem(core::Value(radioPlayerController_->radio())); }

void KRMenuViewController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                  const core::Change& change, core::ObservationContext context) {
    if (context == MenuContext) {
        // Example: the player switches to a radio not yet listed while radios_ is still fetching
        // over turns. selectItem fails, the flag is set, and radiosFetched marks the row later. If
        // no fetch is running, the change is dropped.
        if (!selectItem(core::Value(radioPlayerController_->radio())) && radios_->isFetchingOverTurns())
            markPlayedRadioWhenFetched_ = true;
        return;
    }
    if (context == ShowsContext) {
        // The rows follow; the remembered show is highlighted again at its row.
        showItems_->setContent(core::Value(shows_->arrangedObjects()));
        restoreSelection();
        return;
    }
    if (context == InstancesContext) {
        // The news section follows the first instance (its themas with it).
        if (firstInstance() == themaInstance_ && !themas_->arrangedObjects().empty()) return;
        reloadTable();
        restoreSelection();
        return;
    }
    // Any other context goes to the base class.
    KRBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
}
