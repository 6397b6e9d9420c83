/*
 * Runs the track-history screen. create takes the player controller and an optional client from
 * the checked dependencies. viewDidLoad configures the table, embeds the footer player and puts a
 * radio picker in the header. viewWillAppear and the picker's didPickRadio both go through
 * setRadio, the only place a listing starts: it hands the radio to the history array controller,
 * stamps the listing with a counter and drives the spinner and the no-data view from the listing's
 * answer. The table's single section comes from that array controller, and its header is a label
 * built on demand.
 */
#include "radio/screens/history/KRWhatTrackViewController.h"

#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableControllerSlot.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/base/KRLocalized.h"

CORE_DEFINE_CLASS(KRWhatTrackViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRWhatTrackViewController>& c) {
                      c.noFactory();  // made with its dependencies only
                  })

core::Ref<KRWhatTrackViewController> KRWhatTrackViewController::create(const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRWhatTrackViewController>();
    auto given = dependencies.checked();
    screen->radioPlayerController_ = std::move(given.radioPlayerController);
    // Only a non-null client replaces the one the array controller was created with.
    if (given.client) screen->trackHistoryRemoteArrayController_->setClient(std::move(given.client));
    return screen;
}

KRWhatTrackViewController::KRWhatTrackViewController()
    : trackHistoryRemoteArrayController_(KRTrackHistoryRemoteArrayController::create()) {}

const core::Ref<DODTableViewController>& KRWhatTrackViewController::tableController() {
    return DODTableControllerSlot(tableController_, tableView_, 1, this);
}

void KRWhatTrackViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(localized("C'EST QUOI CE TITRE ?"));
    setupBackBarButtonItem();

    // shared_from_this needs the screen to be owned by a shared pointer, as create makes it; self
    // serves as the picker's delegate below.
    auto self = std::static_pointer_cast<KRWhatTrackViewController>(shared_from_this());
    trackPlayerViewController_ =
        KRRadioPlayerViewController::embedFooter(*this, footerContainerView_.get(), radioPlayerController_);

    // The table is configured only when a table controller and its view both exist.
    if (const auto& table = tableController() ? tableController()->view() : nullptr) {
        table->setRowHeight(RowHeight);
        table->setBackgroundColor(gfx::Color::white());
        table->setAllowsSelection(false);
        // The rows draw their own dividing line.
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    }

    radioPickerViewController_ = KRRadioPickerViewController::create();
    radioPickerViewController_->setCenterCellsInSection(true);
    radioPickerViewController_->view()->setBackgroundColor(kr_lightGray());
    radioPickerViewController_->setDelegate(std::static_pointer_cast<KRRadioPickerViewControllerDelegate>(self));
    addChildViewController(radioPickerViewController_);

    ui::pinToEdges(*headerView_, radioPickerViewController_->view(), "radioPickerView");
    radioPickerViewController_->didMoveToParentViewController(this);
    // The picker starts on the playing radio; setRadio keeps it in step afterwards.
    radioPickerViewController_->setSelectedRadio(radioPlayerController_->radio());
    radioPickerViewController_->setSeparatorColor(gfx::Color::white());
    radioPickerViewController_->setCellSize({40.0, 40.0});

    // Hidden while loading; viewWillAppear shows it when there is no radio.
    showNoData(false);
}

void KRWhatTrackViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    // setRadio returns early when the radio is unchanged, and that includes staying null, so it
    // would not show the no-data view again; the check below covers that case.
    setRadio(radioPlayerController_->radio());
    // No radio plays (nor was any picked): nothing can be listed.
    if (!radio_) showNoData(true);
    std::make_shared<ATInternetController>()->markPage("what_track", "4");
}

void KRWhatTrackViewController::didPickRadio(KRRadioPickerViewController&, const core::Ref<KRRadio>& radio) {
    setRadio(radio);
}

void KRWhatTrackViewController::setRadio(core::Ref<KRRadio> radio) {
    // Compared by pointer: the same radio starts no listing and leaves the picker as it is.
    if (radio == radio_) return;
    radio_ = std::move(radio);
    trackHistoryRemoteArrayController_->setRadio(radio_);
    if (radioPickerViewController_) radioPickerViewController_->setSelectedRadio(radio_);
    // Example: picking A and then B gives A's listing 1 and B's listing 2; when A's answer
    // arrives, 1 != listing_ (2), so it is ignored.
    const unsigned listing = ++listing_;
    // Stopped first, so a spinner left by an earlier listing ends even on the early return below.
    showSpinner(false);
    if (!radio_) {
        // Nothing to list: no spinner, the no-data view.
        if (tableController_) tableController_->reloadData();
        showNoData(true);
        return;
    }
    showSpinner(true);
    showNoData(false);
    // A weak pointer, so a pending listing does not keep the screen alive; once the screen is
    // gone, the answer is dropped.
    std::weak_ptr<KRWhatTrackViewController> weak =
        std::static_pointer_cast<KRWhatTrackViewController>(shared_from_this());
    bool started = trackHistoryRemoteArrayController_->listObjectsWithCompletionBlock(
        [weak, listing](bool success, core::ErrorPtr error) {
            auto self = weak.lock();
            if (!self || listing != self->listing_) return;
            self->showSpinner(false);
            // Either an unsuccessful flag or an error counts as failure, and the failure is only
            // logged.
            if (!success || error) CORE_LOG("track history failed: %@", error);
            if (self->tableController_) self->tableController_->reloadData();
            // A failure with nothing held shows the failure in the no-data
            // view, as the other lists do (an unreachable server is no empty
            // hour); an empty hour that listed well shows the header over an
            // empty list.
            bool nothing = self->trackHistoryRemoteArrayController_->arrangedObjects().empty();
            bool failed = !success || error;
            // Cases: failed with no rows shows the no-data view with the error's text; failed
            // while rows are still held keeps the list; succeeded with no rows shows the header
            // over an empty list.
            if (failed && nothing)
                self->showNoData(true, error);
            else
                self->showNoData(false);
        });
    if (!started) {
        // The controller cannot list (a radio without identifier): the
        // completion never comes, so the spinner stops here.
        CORE_LOG("track history cannot be listed for %@", core::Value(radio_));
        // Same end state as the no-radio branch above: no spinner, a reloaded table and the
        // no-data view.
        showSpinner(false);
        if (tableController_) tableController_->reloadData();
        showNoData(true);
    }
}

// setRadio, and so its listing's answer, can come before the view loads:
// the spinner and the no-data view change on the loaded view only.
// Everything else runs on the loaded view, whose outlets are all there.
void KRWhatTrackViewController::showNoData(bool shown, const core::ErrorPtr& error) {
    if (!isViewLoaded()) return;
    // An error with an empty description falls back to the default text, just as having no error
    // does.
    std::string text = error ? error->localizedDescription() : std::string();
    noDataViewLabel_->setText(text.empty() ? localized("Aucun titre disponible") : text);
    // The text is refreshed even when the view is being hidden, so it is already correct the next
    // time it shows.
    noDataView_->setHidden(!shown);
}

void KRWhatTrackViewController::showSpinner(bool shown) {
    if (!isViewLoaded()) return;
    if (shown)
        activityIndicator_->startAnimating();
    else
        activityIndicator_->stopAnimating();
}

core::Ref<DODSectionDescriptionProtocol> KRWhatTrackViewController::sectionDescriptionAtIndex(DODTableViewController&,
                                                                                              long) {
    // A fresh description around the same array controller is made for every index.
    return DODArrayControllerSectionDescription::make(trackHistoryRemoteArrayController_);
}

core::Ref<ui::View> KRWhatTrackViewController::viewForHeaderInSection(DODTableViewController&, long section) {
    // Before the table outlet exists, the width is 0.
    double width = tableView_ ? tableView_->bounds().size.width : 0;
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, width, HeaderHeight});
    label->setFont(kr_bookFontWith(24.0));
    label->setTextColor(kr_navigationBarColor());
    label->setBackgroundColor(kr_lightGray());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setAlpha(0.8);
    // Only section 0 gets text; any other section gets an empty grey label.
    if (section == 0) label->setText(localized("TODAY"));
    return label;
}
