/*
 * Runs one show's page. Creation reads the stored podcasts and picks an initial state. viewDidLoad
 * wires the outlets, table, template cell and footer player, then starts a listing from the web
 * service. state_ decides what the table shows: setState installs the matching footer view and
 * reload, and numberOfRowsInSection returns rows only in the podcasts state. Listing completions
 * come back through a weak reference and settle the state in _didEndListingPodcasts. A failed
 * listing is asked again at a later appearance. Row heights are measured on a template cell made
 * from the same interface file the table dequeues from.
 */
#include "radio/screens/shows/KRShowDetailsViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "libs/bindings/HSBindings.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/formats/DateFormatter.h"
#include "platform/core/formats/Text.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/text/Label.h"
#include "radio/core/lists/KRPodcastRemoteArrayController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/base/KRBarButtonItem.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/base/KRShare.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"
#include "radio/screens/shows/KRPodcastCell.h"
#include "radio/screens/base/KRLocalized.h"

namespace {

// The one formatter of every show page: the medium date and medium time in the
// locale of the texts and the device's time zone ("10 mai 2014 à 23:00:00").
const core::DateFormatter& sharedDateFormatter() {
    // A function-local static, so the formatter is built on first use and shared by every page
    // after that.
    static const core::DateFormatter formatter =
        core::DateFormatter::withStyles(core::DateStyle::Medium, core::DateStyle::Medium);
    return formatter;
}

}  // namespace

CORE_DEFINE_CLASS(KRShowDetailsViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRShowDetailsViewController>& c) {
                      // These names are how the interface file and the share button, which targets
                      // "share:" in viewDidLoad, reach the page.
                      c.property("show", &KRShowDetailsViewController::show);
                      ui::registerAction(c, "changeMode:", &KRShowDetailsViewController::changeMode);
                      ui::registerAction(c, "share:", &KRShowDetailsViewController::share);
                  })

core::Ref<KRShowDetailsViewController> KRShowDetailsViewController::initWithShow(
    core::Ref<KRShow> show, const KRScreenDependencies& dependencies) {
    auto page = std::make_shared<KRShowDetailsViewController>();
    page->dependencies_ = dependencies.checked();
    page->show_ = std::move(show);
    page->podcastsRemoteArrayController_ = KRPodcastRemoteArrayController::initWithShow(page->show_);
    if (page->dependencies_.client) page->podcastsRemoteArrayController_->setClient(page->dependencies_.client);
    // Reads what is already held before any network listing, so the initial state below can
    // reflect stored podcasts.
    page->podcastsRemoteArrayController_->fetch(nullptr);
    page->state_ = page->podcastsRemoteArrayController_->arrangedObjects().empty() ? long{ui::ContentStateNoData}
                                                                                   : long{KRShowDetailsStatePodcasts};
    return page;
}

KRShowDetailsViewController::KRShowDetailsViewController() = default;

KRShowDetailsViewController::~KRShowDetailsViewController() { tearDownBindings(); }

// ---- loading ------------------------------------------------------------------------

void KRShowDetailsViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    // The shared pointer is needed as the share button's target and as the table's data source and
    // delegate.
    auto self = std::static_pointer_cast<KRShowDetailsViewController>(shared_from_this());
    setupBackBarButtonItem();
    navigationItem()->setRightBarButtonItem(KRBarButtonItem::shareBarButtonItemWithTarget(self, "share:"));
    navigationItem()->setTitle(show_ ? core::uppercasedText(show_->name()) : std::string());

    // Adds empty segments until there are two, so the titles at indexes 0 and 1 below always have
    // a segment to land on.
    while (modeSegmentedControl_->numberOfSegments() < 2)
        modeSegmentedControl_->insertSegmentWithTitle("", modeSegmentedControl_->numberOfSegments());
    modeSegmentedControl_->setTitle(localized("Les podcasts"), 0);
    modeSegmentedControl_->setTitle(localized("A propos"), 1);
    // A control with nothing selected starts on the podcasts segment.
    if (modeSegmentedControl_->selectedSegmentIndex() < 0) modeSegmentedControl_->setSelectedSegmentIndex(0);
    noPodcastLabel_->setText(localized("Aucun podcast\npour cette émission..."));
    loadingLabel_->setText(localized("Chargement en cours..."));

    auto nib = ui::Nib::nibWithNibName("KRPodcastCell", core::Bundle::mainBundle());
    CORE_ASSERT(nib != nullptr, "KRShowDetailsViewController: the interface file KRPodcastCell is missing");
    // Instantiated with this page as owner to get a template KRPodcastCell that heightForPodcast
    // measures on. The same nib is registered below for the rows the table dequeues.
    cellNibObjects_ = nib->instantiateWithOwner(this);
    if (!cellNibObjects_.empty()) tempPodcastCell_ = std::dynamic_pointer_cast<KRPodcastCell>(cellNibObjects_.front());
    tableView_->registerNib(nib, PodcastCellIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setEstimatedRowHeight(EstimatedRowHeight);

    tableView_->setTableHeaderView(headerView_);
    // The logo stays until the bound picture URL replaces it.
    if (remoteImageController_->imageView())
        remoteImageController_->imageView()->setImage(ui::imageNamed("img_logo", core::Bundle::mainBundle()));
    infosContentLabel_->setText(show_ ? show_->showDescription() : std::string());

    // Embeds the footer player into footerContainerView_ through the player controller it was
    // handed.
    trackPlayerViewController_ = KRRadioPlayerViewController::embedFooter(*this, footerContainerView_.get(),
                                                                          dependencies_.radioPlayerController);

    for (const auto& label : {loadingLabel_, noPodcastLabel_, infosContentLabel_})
        if (label) label->setFont(kr_mediumFontWith(13.0));

    setupBindings();
    // setState returns early when the state is unchanged, and a state set before the view loaded
    // installed no footer. A stored NoData becomes Loading while the listing runs. Any other state
    // is reset to NoData first, so setState sees a change and installs that state's footer.
    if (state_ == ui::ContentStateNoData)
        setState(ui::ContentStateLoading, false);
    else {
        // The footer of the state set at creation.
        auto initial = state_;
        state_ = ui::ContentStateNoData;
        setState(initial, false);
    }
    listPodcasts();
}

void KRShowDetailsViewController::listPodcasts() {
    std::weak_ptr<KRShowDetailsViewController> weak =
        std::static_pointer_cast<KRShowDetailsViewController>(shared_from_this());
    // started false means no listing began: listing_ and listings_ stay as they were, and no
    // completion is expected.
    bool started =
        podcastsRemoteArrayController_->listObjectsWithCompletionBlock([weak](bool success, core::ErrorPtr error) {
            // The page may be gone when the listing ends; the weak reference makes the completion
            // do nothing then.
            auto self = weak.lock();
            if (!self) return;
            self->listing_ = false;
            // A failure is listed again at the next appearance.
            self->lastListingFailed_ = !success || error != nullptr;
            if (error)
                CORE_LOG("the show's podcasts could not be listed: %@", core::Value(error->localizedDescription()));
            self->_didEndListingPodcasts();
        });
    if (started) {
        listing_ = true;
        ++listings_;
    }
}

// Entry points that can run before the view loads: setState (the state is
// kept, the footer follows once the view loads) and the end of a listing
// (listings start once the view has loaded). Everything else runs on the
// loaded view, whose outlets are all there.
void KRShowDetailsViewController::_didEndListingPodcasts() {
    // Nothing to update without a loaded view; the state set at creation is kept.
    if (!isViewLoaded()) return;
    bool hasPodcasts = !podcastsRemoteArrayController_->arrangedObjects().empty();
    // In the description state the user's choice is kept. Arriving podcasts only re-enable the
    // control that an earlier empty listing disabled.
    if (state_ == KRShowDetailsStateInfos) {
        if (hasPodcasts) modeSegmentedControl_->setEnabled(true);
        return;
    }
    if (hasPodcasts) {
        setState(KRShowDetailsStatePodcasts, true);
        tableView_->reloadData();
        return;
    }
    // With no podcasts the page falls back to the description: the about segment is selected and
    // the control locked on it.
    modeSegmentedControl_->setSelectedSegmentIndex(1);
    modeSegmentedControl_->setEnabled(false);
    setState(KRShowDetailsStateInfos, true);
}

void KRShowDetailsViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    // The listing of viewDidLoad serves the first appearance; a later one
    // asks again only after a failure.
    if (appearedOnce_ && lastListingFailed_ && !listing_) listPodcasts();
    appearedOnce_ = true;
    std::make_shared<ATInternetController>()->markPage(show_ ? show_->name() : std::string(), "5");
}

void KRShowDetailsViewController::viewWillLayoutSubviews() {
    KRBaseViewController::viewWillLayoutSubviews();
    // The about footer as high as its text needs.
    const gfx::Rect labelFrame = infosContentLabel_->frame();
    const gfx::Rect footerFrame = infosFooterView_->frame();
    // The space under the label is kept. For example, a label at y 20, 30 high, in a 70-high
    // footer leaves 20. Text measuring 45.3 gives ceil(20 + 45.3 + 20) = 86.
    double bottomMargin = std::max(0.0, footerFrame.size.height - labelFrame.origin.y - labelFrame.size.height);
    gfx::Size text = infosContentLabel_->sizeThatFits({labelFrame.size.width, std::numeric_limits<double>::max()});
    double height = std::ceil(labelFrame.origin.y + text.height + std::max(bottomMargin, 10.0));
    // Under half a point of change stops here, so a settled footer is not resized on every layout
    // pass.
    if (std::abs(height - footerFrame.size.height) < 0.5) return;
    infosContentLabel_->setFrame({labelFrame.origin, {labelFrame.size.width, std::ceil(text.height)}});
    infosFooterView_->setFrame({footerFrame.origin, {footerFrame.size.width, height}});
    // Handed to the table again so it picks up the new height, but only while the description
    // footer is the one shown.
    if (state_ == KRShowDetailsStateInfos) tableView_->setTableFooterView(infosFooterView_);
}

// ---- state --------------------------------------------------------------------------

void KRShowDetailsViewController::setState(long state, bool) {
    if (state == state_) return;
    state_ = state;
    // Before the view loads only state_ changes; viewDidLoad installs the footer later.
    if (!isViewLoaded()) return;
    switch (state) {
        case ui::ContentStateNoData:
            tableView_->setTableFooterView(noDataFooterView_);
            break;
        case ui::ContentStateLoading:
            tableView_->setTableFooterView(loadingFooterView_);
            break;
        case KRShowDetailsStatePodcasts:
            tableView_->setTableFooterView(nullptr);
            break;
        case KRShowDetailsStateInfos:
            tableView_->setTableFooterView(infosFooterView_);
            break;
    }
    // Reloaded because the row count depends on state_: rows exist only in the podcasts state.
    tableView_->reloadData();
}

void KRShowDetailsViewController::changeMode(core::Object*) {
    long next = KRShowDetailsStateInfos;
    // On the podcasts segment the state follows the listing: loading while it updates, the
    // podcasts if any are arranged, else no data. Any other segment shows the description.
    if (modeSegmentedControl_->selectedSegmentIndex() == 0) {
        if (podcastsRemoteArrayController_->isUpdating())
            next = ui::ContentStateLoading;
        else if (!podcastsRemoteArrayController_->arrangedObjects().empty())
            next = KRShowDetailsStatePodcasts;
        else
            next = ui::ContentStateNoData;
    }
    setState(next, true);
}

void KRShowDetailsViewController::share(core::Object* sender) {
    gfx::ImagePtr image;
    // The share uses the picture currently shown, which may be the logo or none.
    if (remoteImageController_->imageView()) image = remoteImageController_->imageView()->image();
    kr_share(*this, sender, show_, image, dependencies_.radioPlayerController);
}

// ---- bindings --------------------------------------------------------------------------

void KRShowDetailsViewController::setupBindings() {
    // Guarded so a second call does not bind the URL twice; the destructor's teardown relies on
    // the same flag.
    if (bound_) return;
    HSBindings::bind(*remoteImageController_, "url", *this, "show.media.media320x213URL");
    bound_ = true;
}

void KRShowDetailsViewController::tearDownBindings() {
    if (!bound_) return;
    HSBindings::unbind(*remoteImageController_, "url");
    bound_ = false;
}

// ---- the table ---------------------------------------------------------------------------

core::Ref<KRPodcast> KRShowDetailsViewController::podcastAtIndex(long index) const {
    const auto& podcasts = podcastsRemoteArrayController_->arrangedObjects();
    // Out-of-range rows give null, which every caller treats as nothing to show, measure or open.
    if (index < 0 || index >= static_cast<long>(podcasts.size())) return nullptr;
    return podcasts[static_cast<std::size_t>(index)].objectAs<KRPodcast>();
}

long KRShowDetailsViewController::numberOfRowsInSection(ui::TableView&, long) {
    if (state_ != KRShowDetailsStatePodcasts) return 0;
    return static_cast<long>(podcastsRemoteArrayController_->arrangedObjects().size());
}

core::Ref<ui::TableViewCell> KRShowDetailsViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(PodcastCellIdentifier);
    // A dequeued cell that is not a KRPodcastCell is returned unconfigured.
    if (auto podcastCell = std::dynamic_pointer_cast<KRPodcastCell>(cell)) configureCell(*podcastCell, indexPath.row);
    return cell;
}

void KRShowDetailsViewController::configureCell(KRPodcastCell& cell, long row) {
    auto podcast = podcastAtIndex(row);
    if (!podcast) return;
    if (const auto& date = cell.dateLabel()) {
        core::Value creation = podcast->valueForKey("creationDate");
        // A creation date that is not a date value leaves the label empty.
        date->setText(creation.isDate() ? sharedDateFormatter().string(creation.date()) : std::string());
        date->setFont(kr_showDetailsDateFontWith(10.0));
    }
    if (const auto& title = cell.titleLabel()) {
        title->setText(core::uppercasedText(podcast->name()));
        title->setFont(kr_showDetailsTitleFontWith(12.0));
    }
    if (const auto& description = cell.descriptionLabel()) {
        description->setText(podcast->podcastDescription());
        description->setFont(kr_showDetailsDescriptionFontWith(12.0));
    }
}

double KRShowDetailsViewController::heightForPodcast(const core::Ref<KRPodcast>& podcast) {
    if (!tempPodcastCell_ || !podcast) return MinimumRowHeight;
    const auto& description = tempPodcastCell_->descriptionLabel();
    // The title is set on the template too, but only the description's size is measured below.
    if (tempPodcastCell_->dateLabel()) tempPodcastCell_->dateLabel()->setText("date");
    if (tempPodcastCell_->titleLabel()) tempPodcastCell_->titleLabel()->setText(podcast->name());
    if (!description) return MinimumRowHeight;
    description->setText(podcast->podcastDescription());
    // The description at the template label's width and own font, as tall as it needs.
    double extra = 0;
    const std::string& text = description->text();
    if (!text.empty() && description->font()) {
        gfx::Size measured = description->font()->measure(text, description->frame().size.width);
        // Example: a description at y 40 measuring 36 high gives 40 + 36 + 10 = 86. Empty text
        // gives 40, raised to MinimumRowHeight of 44.
        if (measured.height > 0 && measured.width > 0) extra = measured.height + 10.0;
    }
    return std::max(MinimumRowHeight, description->frame().origin.y + extra);
}

std::optional<double> KRShowDetailsViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    return heightForPodcast(podcastAtIndex(indexPath.row));
}

void KRShowDetailsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Deselected first, so the row does not stay highlighted even when no podcast is found.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto podcast = podcastAtIndex(indexPath.row);
    if (!podcast) return;
    gfx::ImagePtr image;
    if (remoteImageController_->imageView()) image = remoteImageController_->imageView()->image();
    auto player = KRPodcastPlayerViewController::initWithPodcast(podcast, image, dependencies_);
    // Outside a navigation controller the player is made but not shown.
    if (auto navigation = navigationController()) navigation->pushViewController(player, true);
}
