#include "radio/screens/videos/KRVideoListViewController.h"

#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableControllerSlot.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/EdgePinning.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Label.h"
#include "radio/core/lists/KRVideoRemoteArrayController.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/core/tagging/ATInternetController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/videos/KRVideoCellController.h"
#include "radio/screens/base/KRLocalized.h"

CORE_DEFINE_CLASS(KRVideoListViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRVideoListViewController>& c) {
                      c.noFactory();  // made with initWithVideoChannel only
                  })

core::Ref<KRVideoListViewController> KRVideoListViewController::initWithVideoChannel(
    core::Ref<KRVideoChannel> channel, const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRVideoListViewController>();
    auto given = dependencies.checked();
    screen->videoChannel_ = std::move(channel);
    screen->radioPlayerController_ = std::move(given.radioPlayerController);
    if (given.client) screen->videoRemoteArrayController_->setClient(std::move(given.client));
    std::weak_ptr<KRVideoListViewController> weak = screen;
    screen->videoRemoteArrayController_->setListCompletionHandler([weak](bool success, core::ErrorPtr error) {
        if (auto self = weak.lock()) self->listDidComplete(success, error);
    });
    screen->videoRemoteArrayController_->fetch(nullptr);
    return screen;
}

KRVideoListViewController::KRVideoListViewController()
    : videoRemoteArrayController_(KRVideoRemoteArrayController::create()) {}

const core::Ref<DODTableViewController>& KRVideoListViewController::tableController() {
    return DODTableControllerSlot(tableController_, tableView_, 1, this);
}

core::Ref<DODSectionDescriptionProtocol> KRVideoListViewController::sectionDescriptionAtIndex(DODTableViewController&,
                                                                                              long) {
    auto section = DODArrayControllerSectionDescription::make(videoRemoteArrayController_);
    if (!videoRemoteArrayController_->hasRetrievedAll()) section->cells = {moreArticlesCell_};
    // A video row stops the stream of the screen's player controller while it plays.
    section->cellControllerMadeHandler = [player = radioPlayerController_](DODCellController& row) {
        if (auto* video = dynamic_cast<KRVideoCellController*>(&row)) video->setRadioPlayerController(player);
    };
    std::weak_ptr<KRVideoListViewController> weak =
        std::static_pointer_cast<KRVideoListViewController>(shared_from_this());
    section->extraCellHandler = [weak](std::size_t) {
        if (auto self = weak.lock()) self->loadMore();
    };
    return section;
}

void KRVideoListViewController::setDataState(long state, bool) {
    // The list always switches at once.
    states_.setState(state, false);
}

void KRVideoListViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(videoChannel_ ? videoChannel_->title() : std::string());
    if (const auto& controller = tableController()) {
        controller->view()->setRowHeight(RowHeight);
        controller->view()->setBackgroundColor(gfx::Color::white());
        // The rows draw their own dividing line.
        controller->view()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    }
    noDataViewLabel_->setText(localized("Aucune vidéo disponible"));
    loadingLabel_->setText(localized("Chargement en cours..."));
    // The interface file puts the three state views in the container: the
    // others leave it.
    states_.setViews(*contentContainerView_, {{ui::ContentStateNoData, noDataView_},
                                              {ui::ContentStateLoading, loadingView_},
                                              {ui::ContentStateData, tableView_}});

    videoRemoteArrayController_->fetch(nullptr);
    setDataState(ui::ContentStateLoading);
    videoRemoteArrayController_->list(nullptr);

    trackPlayerViewController_ =
        KRRadioPlayerViewController::embedFooter(*this, footerContainerView_.get(), radioPlayerController_);
}

void KRVideoListViewController::viewWillAppear(bool animated) {
    KRBaseViewController::viewWillAppear(animated);
    std::make_shared<ATInternetController>()->markPage("list", "6");
}

// Entry points that can run before the view loads: a listing's answer (the
// list starts as the view loads) and loadMore, which is public (the more row
// is the loaded view's); both act on the loaded view only. Everything else
// runs on the loaded view, whose outlets are all there.
void KRVideoListViewController::listDidComplete(bool success, const core::ErrorPtr& error) {
    if (!isViewLoaded()) return;
    const bool all = videoRemoteArrayController_->hasRetrievedAll();
    moreArticlesActivityIndicator_->stopAnimating();
    moreArticlesTitleLabel_->setHidden(all);
    const bool hasVideos = !videoRemoteArrayController_->arrangedObjects().empty();
    if (success && !error) {
        setDataState(hasVideos ? ui::ContentStateData : ui::ContentStateNoData);
    } else if (hasVideos && states_.state() == ui::ContentStateData) {
        // A failed next page: the rows already listed stay, and so does the
        // more row, to try again.
        CORE_LOG("next page failed: %@", error);
    } else {
        noDataViewLabel_->setText(error ? error->localizedDescription() : localized("Aucune vidéo disponible"));
        setDataState(ui::ContentStateNoData);
    }
    // The more row follows the rows only while pages remain.
    if (tableController_) tableController_->reloadData();
}

void KRVideoListViewController::loadMore() {
    if (!isViewLoaded() || moreArticlesActivityIndicator_->isAnimating() ||
        videoRemoteArrayController_->hasRetrievedAll())
        return;
    moreArticlesTitleLabel_->setHidden(true);
    moreArticlesActivityIndicator_->startAnimating();
    videoRemoteArrayController_->setNextRange();
    videoRemoteArrayController_->list(nullptr);
}
