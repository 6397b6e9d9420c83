#include "tools/screens/ScreenCatalog.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Label.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/objects/NotificationCenter.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/lists/TableView.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/core/lists/KRVideoRemoteArrayController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/history/KRTrackCellController.h"
#include "radio/screens/history/KRWhatTrackViewController.h"
#include "radio/screens/videos/KRVideoCellController.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "radio/screens/videos/KRVideoPlayerView.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"

namespace screens {
namespace {

// A plain radio screen holding the player where its hosts do: the full
// player at the top (the home screen), the footer at the bottom (the other
// screens).
class PlayerHost : public ui::ViewController {
public:
    explicit PlayerHost(core::Ref<KRRadioPlayerViewController> player) : player_(std::move(player)) {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setTitle("Kestrel Radio");
    }
    void loadView() override {
        gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
        bounds.size.height -= 64;  // below the status bar and the navigation bar
        auto root = std::make_shared<ui::View>(bounds);
        root->setBackgroundColor(kr_backgroundColor());
        root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        bool footer = player_->mode() == KRRadioPlayerModeFooter;
        double height = footer ? 60 : 420;
        auto container = std::make_shared<ui::View>(
            gfx::Rect{0, footer ? bounds.size.height - height : 0, bounds.size.width, height});
        container->setAutoresizingMask(footer ? ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin
                                              : ui::AutoresizingFlexibleWidth);
        root->addSubview(container);
        addChildViewController(player_);
        player_->view()->setFrame(container->bounds());
        container->addSubview(player_->view());
        player_->didMoveToParentViewController(this);
        setView(root);
    }

private:
    core::Ref<KRRadioPlayerViewController> player_;
};

core::Ref<ui::ViewController> inRadioNavigation(const core::Ref<ui::ViewController>& root) {
    auto navigation = std::make_shared<ui::NavigationController>(root);
    navigation->navigationBar()->setBarTintColor(kr_navigationBarColor());
    navigation->navigationBar()->setTranslucent(false);
    navigation->navigationBar()->setTitleTextAttributes(
        core::Dictionary{{"NSFont", core::Value("Gotham-Medium 17")}, {"NSColor", core::Value("#FFFFFF")}});
    return navigation;
}

// A radio screen holding the radio picker at its top, as the home screen
// does; the radio the player plays is marked once the radios are listed.
class PickerHost : public ui::ViewController {
public:
    explicit PickerHost(core::Ref<KRRadioPickerViewController> picker) : picker_(std::move(picker)) {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setTitle("Kestrel Radio");
    }
    ~PickerHost() override { core::NotificationCenter::defaultCenter().removeObserver(radiosToken_); }
    void viewDidLoad() override {
        view()->setBackgroundColor(kr_backgroundColor());
        addChildViewController(picker_);
        picker_->view()->setFrame({0, 0, view()->bounds().size.width, 50});
        picker_->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        view()->addSubview(picker_->view());
        picker_->didMoveToParentViewController(this);
        picker_->setCellSize({40, 40});
        picker_->setCenterCellsInSection(true);
        std::weak_ptr<KRRadioPickerViewController> weak = picker_;
        radiosToken_ = core::NotificationCenter::defaultCenter().addObserver(
            KRRadiosDidChangeSignificantlyNotification, nullptr, [weak](const core::Notification&) {
                if (auto picker = weak.lock())
                    picker->setSelectedRadio(KRRadioPlayerController::sharedInstance()->radio());
            });
    }

private:
    core::Ref<KRRadioPickerViewController> picker_;
    core::NotificationCenter::Token radiosToken_{};
};

// The page a podcast player is pushed over (the show page, not built here).
class ShowPageStandIn : public ui::ViewController {
public:
    ShowPageStandIn() {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setTitle("Kestrel Radio");
    }
    void viewDidLoad() override { view()->setBackgroundColor(kr_backgroundColor()); }
};

// Screens with no argument refuse one.
bool noArgument(const Request& request, std::string* error) {
    if (request.argument.empty()) return true;
    *error = "the screen takes no argument, not \"" + request.argument + "\"";
    return false;
}

core::Ref<KRClient> radioClient(const Request& request) {
    auto client = std::make_shared<KRClient>();
    client->setHostURL(core::URL::parse(request.serverURL));
    return client;
}

// Lists the server's shows, then the first show's podcasts, and pushes the
// player of the first podcast.
void pushFirstPodcast(const core::Ref<KRClient>& client, std::weak_ptr<ui::NavigationController> navigation,
                      std::function<void(core::Ref<KRPodcastPlayerViewController>)> shown) {
    auto fail = [](const char* what, const core::ErrorPtr& error) {
        std::fprintf(stderr, "kestrel-screens: %s: %s\n", what,
                     error ? error->localizedDescription().c_str() : "none listed");
    };
    client->listShowsWithOptions({}, [=](const core::Value& shows, core::ErrorPtr error) {
        if (error || !shows.isArray() || shows.array().empty()) return fail("the shows could not be listed", error);
        auto show = shows.array()[0].objectAs<KRShow>();
        if (!show) return fail("the first show is not a show", nullptr);
        client->listPodcastsForShow(show, {}, [=](const core::Value& podcasts, core::ErrorPtr listError) {
            if (listError || !podcasts.isArray() || podcasts.array().empty())
                return fail("the show's podcasts could not be listed", listError);
            auto podcast = podcasts.array()[0].objectAs<KRPodcast>();
            auto nav = navigation.lock();
            if (!podcast || !nav) return fail("the first podcast is not a podcast", nullptr);
            std::printf("kestrel-screens: podcast %s of %s\n", podcast->name().c_str(), show->name().c_str());
            std::fflush(stdout);
            auto screen = KRPodcastPlayerViewController::initWithPodcast(podcast, nullptr);
            shown(screen);
            nav->pushViewController(screen, false);
        });
    });
}

// A news screen: in a navigation stack whose bar has the news colour. It
// shows a stand-in page until the screen is ready to be made (its data
// listed), then becomes the screen.
core::Ref<ui::NavigationController> inNewsNavigation() {
    auto standIn = std::make_shared<ui::ViewController>();
    standIn->setTitle("Brivo");
    auto navigation = std::make_shared<ui::NavigationController>(standIn);
    navigation->navigationBar()->setBarTintColor(bc_backgroundColor());
    navigation->navigationBar()->setTranslucent(false);
    navigation->navigationBar()->setTitleTextAttributes(
        core::Dictionary{{"NSFont", core::Value("MuseoSans-500 17")}, {"NSColor", core::Value("#FFFFFF")}});
    return navigation;
}

void newsFailure(const char* what, const core::ErrorPtr& error) {
    std::fprintf(stderr, "kestrel-screens: %s: %s\n", what,
                 error ? error->localizedDescription().c_str() : "none listed");
}

// Lists the server's news instances and hands the first, with its hosts
// set to the server (the sample instances name the fixed address), to `then`.
void withFirstInstance(const Request& request, std::function<void(core::Ref<BCInstance>)> then) {
    auto client = BCClient::sharedClient();
    client->setHostURL(core::URL::parse(request.serverURL));
    client->listInstance([serverURL = request.serverURL, then](const core::Value& result, core::ErrorPtr error) {
        if (error || !result.isArray() || result.array().empty())
            return newsFailure("the news instances could not be listed", error);
        auto instance = result.array()[0].objectAs<BCInstance>();
        if (!instance || !instance->activeThema()) return newsFailure("the first news instance has no thema", nullptr);
        instance->setHostURL(core::URL::parse(serverURL));
        std::printf("kestrel-screens: news %s, thema %s\n", instance->name().c_str(),
                    instance->activeThema()->name().c_str());
        std::fflush(stdout);
        then(instance);
    });
}

std::weak_ptr<KRRadioPlayerViewController> shownPlayer;
std::weak_ptr<BCListArticlesViewController> shownArticles;
std::weak_ptr<BCDetailsArticleViewController> shownArticle;
std::weak_ptr<KRRadioPickerViewController> shownPicker;
std::weak_ptr<KRPodcastPlayerViewController> shownPodcastPlayer;
std::weak_ptr<KRWhatTrackViewController> shownHistory;
std::weak_ptr<KRVideoListViewController> shownVideos;
std::weak_ptr<KRVideoWebsiteViewController> shownWebsite;
bool playFirstVideo = false;

// The development server's video channel of one kind, made in the store.
core::Ref<KRVideoChannel> videoChannel(const std::string& identifier, const std::string& title, long type) {
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    return KRVideoChannel::getOrCreateVideoChannelWithIdentifier(identifier, title, core::Value(type), type, context);
}

// The first row of the video list, when it is on screen.
core::Ref<KRVideoCellController> firstVideoRow(KRVideoListViewController& list) {
    if (!list.tableController() || list.tableView()->numberOfRowsInSection(0) == 0) return nullptr;
    return std::dynamic_pointer_cast<KRVideoCellController>(
        list.tableController()->cellControllerForRowAtIndexPath({0, 0}));
}

bool imageShown(const core::Ref<ui::ImageView>& view, const char* placeholder) {
    return view && view->image() && ui::nameOfImage(view->image()) != placeholder;
}

}  // namespace

const std::vector<Entry>& catalog() {
    static const std::vector<Entry> entries{
        Entry{
            .name = "KRRadioPlayerViewController",
            .arguments = "full | footer (full by default)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                const std::string& argument = request.argument;
                KRRadioPlayerMode mode;
                if (argument.empty() || argument == "full" || argument == "0")
                    mode = KRRadioPlayerModeFull;
                else if (argument == "footer" || argument == "1")
                    mode = KRRadioPlayerModeFooter;
                else {
                    *error = "the player's mode is full or footer, not \"" + argument + "\"";
                    return nullptr;
                }
                auto player = KRRadioPlayerViewController::initWithMode(mode);
                shownPlayer = player;
                return inRadioNavigation(std::make_shared<PlayerHost>(player));
            },
            .ready =
                [] {
                    auto player = shownPlayer.lock();
                    if (!player) return false;
                    const auto& controller = player->radioPlayerController();
                    bool settled = controller->state() == KRRadioPlayerStatePlaying ||
                                   controller->state() == KRRadioPlayerStateFailed;
                    auto track = controller->radio() ? controller->radio()->currentTrack() : nullptr;
                    auto cover = player->currentTrackImageView();
                    bool coverShown = cover && ui::nameOfImage(cover->image()) != "current_track_placeholder";
                    return settled && track && coverShown;
                },
        },
        Entry{
            .name = "KRRadioPickerViewController",
            .arguments = "(none)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto picker = KRRadioPickerViewController::create();
                shownPicker = picker;
                return inRadioNavigation(std::make_shared<PickerHost>(picker));
            },
            .ready =
                [] {
                    auto picker = shownPicker.lock();
                    if (!picker || !picker->selectedRadio() || !picker->collectionView()) return false;
                    long count = picker->collectionView()->numberOfItemsInSection(0);
                    bool marked = false;
                    for (long row = 0; row < count; ++row) {
                        auto cell = std::dynamic_pointer_cast<KRRadioCollectionViewCell>(
                            picker->collectionView()->cellForItemAtIndexPath({0, row}));
                        if (!cell || !imageShown(cell->imageView(), "img_logo")) return false;
                        marked = marked || !cell->selectedImageView()->isHidden();
                    }
                    return count > 0 && marked;
                },
        },
        Entry{
            .name = "KRPodcastPlayerViewController",
            .arguments = "(none: the first podcast of the server's first show)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto navigation = std::static_pointer_cast<ui::NavigationController>(
                    inRadioNavigation(std::make_shared<ShowPageStandIn>()));
                pushFirstPodcast(radioClient(request), navigation,
                                 [](core::Ref<KRPodcastPlayerViewController> screen) { shownPodcastPlayer = screen; });
                return navigation;
            },
            .ready =
                [] {
                    auto screen = shownPodcastPlayer.lock();
                    if (!screen || !screen->isViewLoaded()) return false;
                    // Playing with its times shown (the first refresh after
                    // the duration is known), or failed.
                    auto state = screen->podcastPlayerController()->state();
                    auto remaining = screen->remainingTimeLabel();
                    bool timed = remaining && !remaining->text().empty() && remaining->text() != "-00:00";
                    bool settled =
                        (state == KRPodcastPlayerStatePlaying && timed) || state == KRPodcastPlayerStateFailed;
                    auto image =
                        screen->remoteImageController() ? screen->remoteImageController()->imageView() : nullptr;
                    return settled && imageShown(image, "img_logo");
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCListArticlesViewController",
            .arguments = "(none: the server's first news instance, its active thema)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    auto list = BCListArticlesViewController::initWithInstance(instance);
                    list->setTitle(instance->name());
                    shownArticles = list;
                    nav->setViewControllers({list}, false);
                });
                return navigation;
            },
            .ready =
                [] {
                    auto list = shownArticles.lock();
                    return list && list->isViewLoaded() && list->firstArticle() &&
                           list->state() != BCListArticlesViewController::StateLoading &&
                           !list->remoteArrayController()->isSyncing();
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCDetailsArticleViewController",
            .arguments = "(none: the first article of the server's first news instance)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    BCClient::sharedClient()->listArticlesForThema(
                        core::Value(instance->activeThema()->identifier()), instance->hostURL(),
                        {{"de", 0u}, {"a", 15u}}, [weak](const core::Value& result, core::ErrorPtr listError) {
                            auto nav = weak.lock();
                            if (!nav) return;
                            if (listError || !result.isArray() || result.array().empty())
                                return newsFailure("the thema's articles could not be listed", listError);
                            auto article = result.array()[0].objectAs<BCArticle>();
                            if (!article) return newsFailure("the first article is not an article", nullptr);
                            auto page = BCDetailsArticleViewController::initWithArticle(article);
                            shownArticle = page;
                            nav->setViewControllers({page}, false);
                        });
                });
                return navigation;
            },
            .ready =
                [] {
                    auto page = shownArticle.lock();
                    return page && page->isViewLoaded() &&
                           page->dataState() == BCDetailsArticleViewController::DataStateWeb && page->webView() &&
                           !page->webView()->isLoading();
                },
            .playsRadio = false,
        },
        Entry{
            .name = "KRWhatTrackViewController",
            .arguments = "(none: the playing radio's last hour)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto screen = KRWhatTrackViewController::create();
                screen->trackHistoryRemoteArrayController()->setClient(radioClient(request));
                shownHistory = screen;
                return inRadioNavigation(screen);
            },
            .ready =
                [] {
                    auto screen = shownHistory.lock();
                    if (!screen || !screen->isViewLoaded()) return false;
                    // The program hands the radio to the player after the
                    // screen appeared: show it as the next appearance would.
                    const auto& playing = KRRadioPlayerController::sharedInstance()->radio();
                    if (playing && !screen->radio()) screen->setRadio(playing);
                    if (screen->activityIndicator()->isAnimating()) return false;
                    auto table = screen->tableView();
                    if (!table || table->numberOfRowsInSection(0) == 0) return false;
                    auto row = std::dynamic_pointer_cast<KRTrackCellController>(
                        screen->tableController()->cellControllerForRowAtIndexPath({0, 0}));
                    return row && row->remoteImageController() && row->remoteImageController()->imageView() &&
                           row->remoteImageController()->imageView()->image();
                },
        },
        Entry{
            .name = "KRVideoListViewController",
            .arguments = "play | (none) (play: the first video plays in its row)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!request.argument.empty() && request.argument != "play") {
                    *error = "the video list takes play or nothing, not \"" + request.argument + "\"";
                    return nullptr;
                }
                playFirstVideo = request.argument == "play";
                KRVideoPlayerView::setMediaHostURL(core::URL::parse(request.serverURL));
                auto screen = KRVideoListViewController::initWithVideoChannel(
                    videoChannel("youtube", "Vidéos", KRVideoChannelTypeList));
                screen->videoRemoteArrayController()->setClient(radioClient(request));
                shownVideos = screen;
                return inRadioNavigation(screen);
            },
            .ready =
                [] {
                    auto screen = shownVideos.lock();
                    if (!screen || screen->dataState() != KRDataStateContent) return false;
                    auto row = firstVideoRow(*screen);
                    if (!row) return false;
                    if (!playFirstVideo)
                        return row->remoteImageController()->imageView() &&
                               row->remoteImageController()->imageView()->image();
                    // Pressed once; ready when a picture of the clip shows.
                    if (row->state() == KRVideoCellStateIdle && !row->playerView()->player()) row->startPlayer(nullptr);
                    return row->state() == KRVideoCellStatePlaying && row->playerView()->currentFrame() &&
                           row->playerView()->alpha() >= 1.0;
                },
            .playsRadio = false,
        },
        Entry{
            .name = "KRVideoWebsiteViewController",
            .arguments = "(none: the development server's channel site)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto channel = videoChannel("tv", "Kestrel TV", KRVideoChannelTypeWebsite);
                channel->setWebsiteURLString(request.serverURL + "/channel/index.html");
                auto screen = KRVideoWebsiteViewController::initWithVideoChannel(channel);
                shownWebsite = screen;
                return inRadioNavigation(screen);
            },
            .ready =
                [] {
                    auto screen = shownWebsite.lock();
                    bool loaded = screen && screen->isViewLoaded() && screen->dataState() != KRDataStateLoading &&
                                  screen->webView() && !screen->webView()->isLoading() &&
                                  screen->webView()->alpha() >= 1.0;
                    // The web engine paints in its own process: give it a
                    // moment after the load (and the fade) before the picture.
                    static std::optional<std::chrono::steady_clock::time_point> loadedAt;
                    if (!loaded) return false;
                    if (!loadedAt) loadedAt = std::chrono::steady_clock::now();
                    return std::chrono::steady_clock::now() - *loadedAt > std::chrono::milliseconds(1500);
                },
            .playsRadio = false,
        },
    };
    return entries;
}

const Entry* find(const std::string& name) {
    for (const Entry& entry : catalog())
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace screens
