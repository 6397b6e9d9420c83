/*
 * Builds the list of screens that can be made by name, each Entry giving a view controller's name,
 * its accepted arguments, a make function that builds it against the server at request.serverURL,
 * and a ready test that reports when it has finished loading. Most make functions return a
 * navigation stack at once and start listing shows, instances or articles, putting the real screen
 * into the stack in a callback. Because ready takes no arguments, make and its callbacks record
 * the screen in file-scope weak pointers, and set flags such as openFirstArticle and
 * newsServerURL, which ready then reads. Those globals, the shared news client's host and the
 * static delegate hosts are shared by all entries, so they describe the most recent make. find
 * looks an entry up by name.
 */
#include "tools/screens/ScreenCatalog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Label.h"
#include "libs/ads/AdServer.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/comments/BCListCommentsViewController.h"
#include "news/screens/dossier/BCDossierViewController.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/screens/search/BCSearchViewController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/settings/BCSettingsViewController.h"
#include "tools/devserver/DevServerNewsSession.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRPodcastRemoteArrayController.h"
#include "radio/core/lists/KRShowRemoteArrayController.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/shows/KRShowCellController.h"
#include "radio/screens/shows/KRShowDetailsViewController.h"
#include "radio/screens/shows/KRShowsListViewController.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"
#include "radio/screens/podcasts/KRPodcastPlayerViewController.h"
#include "tools/devserver/DevServerNewsComments.h"
#include "tools/devserver/DevServerNewsDossier.h"
#include "tools/devserver/DevServerNewsSession.h"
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
    // Only holds the player here; it becomes a child in loadView, so the player's view is made no
    // sooner than this host's own view.
    explicit PlayerHost(core::Ref<KRRadioPlayerViewController> player) : player_(std::move(player)) {
        // With no extended edges the content starts below the opaque navigation bar instead of
        // under it.
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setTitle("Kestrel Radio");
    }
    // Builds the view by hand so the player's container can be placed from the player's mode
    // before anything is laid out.
    void loadView() override {
        gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
        // For example, a main screen 800 points tall gives a root view 736 points tall.
        bounds.size.height -= 64;  // below the status bar and the navigation bar
        auto root = std::make_shared<ui::View>(bounds);
        root->setBackgroundColor(kr_backgroundColor());
        root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        // The mode was fixed when the player was made; footer gives a 60-point strip at the
        // bottom, full a 420-point block at the top.
        bool footer = player_->mode() == KRRadioPlayerModeFooter;
        double height = footer ? 60 : 420;
        // With a 736-point root, the footer container starts at y 676 (736 - 60) and the full one
        // at y 0.
        auto container = std::make_shared<ui::View>(
            gfx::Rect{0, footer ? bounds.size.height - height : 0, bounds.size.width, height});
        // A flexible top margin keeps the footer on the bottom edge when the root's height
        // changes; the full player keeps its top and only stretches in width.
        container->setAutoresizingMask(footer ? ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin
                                              : ui::AutoresizingFlexibleWidth);
        root->addSubview(container);
        // The containment order matters: the player becomes a child, its view takes the
        // container's bounds and joins the hierarchy, and only then is it told it moved to this
        // parent.
        addChildViewController(player_);
        player_->view()->setFrame(container->bounds());
        container->addSubview(player_->view());
        player_->didMoveToParentViewController(this);
        // The root is installed last, after the player's view is already inside it.
        setView(root);
    }

private:
    // The player owns the playback state that the catalog's ready test reads through shownPlayer.
    core::Ref<KRRadioPlayerViewController> player_;
};

// Returns the stack as a plain view controller; entries that need to push onto it cast it back
// with static_pointer_cast.
core::Ref<ui::ViewController> inRadioNavigation(const core::Ref<ui::ViewController>& root) {
    auto navigation = std::make_shared<ui::NavigationController>(root);
    navigation->navigationBar()->setBarTintColor(kr_navigationBarColor());
    // The bar is opaque and tinted with the radio colour; the title font and white colour go in as
    // a dictionary keyed "NSFont" and "NSColor".
    navigation->navigationBar()->setTranslucent(false);
    navigation->navigationBar()->setTitleTextAttributes(
        core::Dictionary{{"NSFont", core::Value("Gotham-Medium 17")}, {"NSColor", core::Value("#FFFFFF")}});
    return navigation;
}

// A radio screen holding the radio picker at its top, as the home screen
// does; the radio the player plays is marked once the radios are listed.
class PickerHost : public ui::ViewController {
public:
    // Takes the picker made by the catalog entry; it joins this host as a child in viewDidLoad.
    explicit PickerHost(core::Ref<KRRadioPickerViewController> picker) : picker_(std::move(picker)) {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setTitle("Kestrel Radio");
    }
    // Unregisters the radios observer so the notification block is not left registered after the
    // host is destroyed.
    ~PickerHost() override { core::NotificationCenter::defaultCenter().removeObserver(radiosToken_); }
    void viewDidLoad() override {
        view()->setBackgroundColor(kr_backgroundColor());
        addChildViewController(picker_);
        // The picker is a 50-point strip across the top whose width follows the host's view
        // through the flexible-width mask.
        picker_->view()->setFrame({0, 0, view()->bounds().size.width, 50});
        picker_->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        view()->addSubview(picker_->view());
        picker_->didMoveToParentViewController(this);
        // 40 by 40 cells, centred in their section, set after the picker is in the hierarchy.
        picker_->setCellSize({40, 40});
        picker_->setCenterCellsInSection(true);
        // The observer holds the picker weakly, so the notification does not keep it alive; once
        // it is gone the notification does nothing.
        std::weak_ptr<KRRadioPickerViewController> weak = picker_;
        // Each time the radios change significantly, the picker marks the radio the shared player
        // plays; the picker entry's ready test waits for that mark.
        radiosToken_ = core::NotificationCenter::defaultCenter().addObserver(
            KRRadiosDidChangeSignificantlyNotification, nullptr, [weak](const core::Notification&) {
                if (auto picker = weak.lock())
                    picker->setSelectedRadio(KRRadioPlayerController::sharedInstance()->radio());
            });
    }

private:
    // The picker shown at the top; the same object is recorded in shownPicker.
    core::Ref<KRRadioPickerViewController> picker_;
    // Token of the radios observer, removed in the destructor.
    core::NotificationCenter::Token radiosToken_{};
};

// The page a podcast player is pushed over (the show page, not built here).
class ShowPageStandIn : public ui::ViewController {
public:
    // A plain page with the radio title, used as the first screen of a radio stack before a
    // podcast player is pushed over it or a show page replaces it.
    ShowPageStandIn() {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setTitle("Kestrel Radio");
    }
    // Only the background colour; it has no content of its own.
    void viewDidLoad() override { view()->setBackgroundColor(kr_backgroundColor()); }
};

// Screens with no argument refuse one.
bool noArgument(const Request& request, std::string* error) {
    // An empty argument is accepted; otherwise the error text quotes what was given and make
    // returns null.
    if (request.argument.empty()) return true;
    *error = "the screen takes no argument, not \"" + request.argument + "\"";
    return false;
}

// A fresh client for each call, aimed at the request's server, so the radio screens read from that
// server and not from the client's configured host.
core::Ref<KRClient> radioClient(const Request& request) {
    auto client = std::make_shared<KRClient>();
    client->setHostURL(core::URL::parse(request.serverURL));
    return client;
}

// Lists the server's shows, then the first show's podcasts, and pushes the
// player of the first podcast.
void pushFirstPodcast(const core::Ref<KRClient>& client, std::weak_ptr<ui::NavigationController> navigation,
                      std::function<void(core::Ref<KRPodcastPlayerViewController>)> shown) {
    // Logs the failing step to stderr; a null error prints "none listed". Nothing is pushed after
    // a failure, so the stack keeps its first page and the podcast entry's ready test stays false.
    auto fail = [](const char* what, const core::ErrorPtr& error) {
        std::fprintf(stderr, "kestrel-screens: %s: %s\n", what,
                     error ? error->localizedDescription().c_str() : "none listed");
    };
    // The block copies the client, the weak stack and the shown callback, so the client lives
    // until both listings answer.
    client->listShowsWithOptions({}, [=](const core::Value& shows, core::ErrorPtr error) {
        if (error || !shows.isArray() || shows.array().empty()) return fail("the shows could not be listed", error);
        // Only the first show is used; objectAs gives null when the element is not a show.
        auto show = shows.array()[0].objectAs<KRShow>();
        if (!show) return fail("the first show is not a show", nullptr);
        // The podcasts are listed only after the shows answered, because the request needs the
        // show.
        client->listPodcastsForShow(show, {}, [=](const core::Value& podcasts, core::ErrorPtr listError) {
            if (listError || !podcasts.isArray() || podcasts.array().empty())
                return fail("the show's podcasts could not be listed", listError);
            auto podcast = podcasts.array()[0].objectAs<KRPodcast>();
            // The stack is held weakly: if it was released while the lists loaded, nothing is
            // pushed.
            auto nav = navigation.lock();
            if (!podcast || !nav) return fail("the first podcast is not a podcast", nullptr);
            // Flushed at once so that a reader of standard output sees which podcast was chosen
            // while the program still runs.
            std::printf("kestrel-screens: podcast %s of %s\n", podcast->name().c_str(), show->name().c_str());
            std::fflush(stdout);
            auto screen = KRPodcastPlayerViewController::initWithPodcast(podcast, nullptr);
            // The callback runs before the push, so shownPodcastPlayer already names the screen
            // when it is pushed.
            shown(screen);
            // Pushed without animation, so the player is on top as soon as the push returns.
            nav->pushViewController(screen, false);
        });
    });
}

// A news screen: in a navigation stack whose bar has the news colour. It
// shows a stand-in page until the screen is ready to be made (its data
// listed), then becomes the screen.
core::Ref<ui::NavigationController> inNewsNavigation() {
    // The first page of every news stack; the entries replace or push over it once their data is
    // listed.
    auto standIn = std::make_shared<ui::ViewController>();
    standIn->setTitle("Brivo");
    auto navigation = std::make_shared<ui::NavigationController>(standIn);
    // Same styling as the radio stack, in the news colour and the news title font.
    navigation->navigationBar()->setBarTintColor(bc_backgroundColor());
    navigation->navigationBar()->setTranslucent(false);
    navigation->navigationBar()->setTitleTextAttributes(
        core::Dictionary{{"NSFont", core::Value("MuseoSans-500 17")}, {"NSColor", core::Value("#FFFFFF")}});
    return navigation;
}

// Logs a failed news step to stderr; the screen then stays as it is and its ready test does not
// pass.
void newsFailure(const char* what, const core::ErrorPtr& error) {
    std::fprintf(stderr, "kestrel-screens: %s: %s\n", what,
                 error ? error->localizedDescription().c_str() : "none listed");
}

// Lists the server's news instances and hands the first, with its hosts
// set to the server (the sample instances name the fixed address), to `then`.
void withFirstInstance(const Request& request, std::function<void(core::Ref<BCInstance>)> then) {
    // The news client is shared: its host is set to this request's server here, so every later
    // request through sharedClient also goes to that server.
    auto client = BCClient::sharedClient();
    client->setHostURL(core::URL::parse(request.serverURL));
    // The server URL is copied into the block because the request is not kept after make returns.
    client->listInstance([serverURL = request.serverURL, then](const core::Value& result, core::ErrorPtr error) {
        // An error, a non-array answer or an empty list all end here without calling then.
        if (error || !result.isArray() || result.array().empty())
            return newsFailure("the news instances could not be listed", error);
        auto instance = result.array()[0].objectAs<BCInstance>();
        // An instance without an active thema is refused, since the article listings read the
        // thema's identifier.
        if (!instance || !instance->activeThema()) return newsFailure("the first news instance has no thema", nullptr);
        // Replaces the instance's host with the request's server, so its later requests reach the
        // server in use.
        instance->setHostURL(core::URL::parse(serverURL));
        // The sample's style sheet names the fixed address too: a page waits
        // for its style sheet before it draws, so it comes from this server.
        if (auto css = instance->cssURL())
            instance->setCssURL(core::URL::parse(serverURL + (css->path().empty() ? "/" : css->path())));
        std::printf("kestrel-screens: news %s, thema %s\n", instance->name().c_str(),
                    instance->activeThema()->name().c_str());
        std::fflush(stdout);
        // then runs inside the listing's callback, so whatever it builds appears after make has
        // returned the stack.
        then(instance);
    });
}

// The news list's host: a selected article opens its page on the list's
// navigation stack, as the applications' wrappers do.
class ArticleOpener : public BCListArticlesViewControllerDelegate {
public:
    // Answers true so the list sends its selections here.
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCListArticlesViewController& list, const core::Ref<BCArticle>& article) override;
};

// The screens made last, held weakly so that the catalog never keeps a released screen alive; a
// ready test whose lock gives null reports not ready.
std::weak_ptr<KRRadioPlayerViewController> shownPlayer;
std::weak_ptr<BCListArticlesViewController> shownArticles;
std::weak_ptr<BCDetailsArticleViewController> shownArticle;
// One opener for the program, made at static initialisation and handed to each article list as its
// delegate.
const auto articleOpener = std::make_shared<ArticleOpener>();
// The server the news screens read from.
std::string newsServerURL;
// "open": the list opens its first article by itself once listed.
bool openFirstArticle = false;
// Set once the list entry's ready test has opened the first article, so the selection is made only
// once.
bool firstArticleOpened = false;

void ArticleOpener::didSelectArticle(BCListArticlesViewController& list, const core::Ref<BCArticle>& article) {
    // Nothing happens when the list is not in a stack or the article is null.
    auto navigation = list.navigationController();
    if (!navigation || !article) return;
    std::printf("kestrel-screens: opening article %s\n", article->title().c_str());
    std::fflush(stdout);
    auto page = BCDetailsArticleViewController::initWithArticle(article);
    // Recorded before the push, so articlePageLoaded can find the page from the next poll on.
    shownArticle = page;
    navigation->pushViewController(page, true);
    // The kit's own back button, as the kit's wrappers give it.
    page->setupBackBarButtonItem();
}

// The article's page shown, its page loaded in the web view and laid out
// by the engine: a script that measures the page has answered (a web
// engine starting in a fresh home builds its font cache before it lays the
// page out, long after the load finished).
bool articlePageLoaded() {
    // The page last measured and whether its script answered, kept across calls so the script is
    // sent once per page.
    static std::weak_ptr<BCDetailsArticleViewController> measured;
    static bool answered = false;
    auto page = shownArticle.lock();
    // Loaded means: the page's view exists, it shows the web content (DataStateWeb) and the web
    // view reports the page loaded.
    bool loaded = page && page->isViewLoaded() && page->dataState() == BCDetailsArticleViewController::DataStateWeb &&
                  page->isPageLoaded();
    if (!loaded) return false;
    // A page not measured before starts a new measurement and resets the answer flag.
    if (measured.lock() != page) {
        measured = page;
        answered = false;
        // The callback ignores both the result and the error: any answer means the engine has laid
        // the page out far enough to run the script.
        page->webView()->evaluateScript("document.body.getBoundingClientRect().height",
                                        [](std::optional<std::string>, core::ErrorPtr) { answered = true; });
    }
    // False until the script answers, even when the page already reports loaded.
    return answered;
}
std::weak_ptr<KRRadioPickerViewController> shownPicker;
std::weak_ptr<KRPodcastPlayerViewController> shownPodcastPlayer;
std::weak_ptr<KRHomeViewController> shownHome;
std::weak_ptr<KRShowsListViewController> shownShowsList;
std::weak_ptr<KRShowDetailsViewController> shownShowPage;

// A picture's load is over: `shown`, or its fetch has ended without a
// picture (the samples' media name the fixed port 8642, which the program's
// server on another port does not serve). Either way the screen shows all
// it will show.
bool pictureSettled(const core::Ref<RIRemoteController>& controller, bool shown) {
    // Settled when shown; otherwise only when there is a controller with a real URL that has
    // stopped loading. A null controller without a shown picture gives false.
    return shown || (controller && controller->url().isURL() && !controller->loading());
}

// Whether the list shows rows and each row made has its picture's load over.
bool rowsShowPictures(KRShowsListViewController& list) {
    // The row controllers the table has made so far; with none, the list is not ready.
    const auto& controllers = list.tableController()->cellControllers();
    if (controllers.empty()) return false;
    for (const auto& controller : controllers) {
        // A row that is not a KRShowCellController has no picture controller here and makes the
        // list not ready.
        auto row = std::dynamic_pointer_cast<KRShowCellController>(controller);
        core::Ref<RIRemoteController> pictures = row ? row->remoteImageController() : nullptr;
        // Each row must have a picture controller with an image view before its picture can count.
        if (!pictures || !pictures->imageView()) return false;
        // A row counts when its image view has any image, or when its fetch ended without one.
        if (!pictureSettled(pictures, pictures->imageView()->image() != nullptr)) return false;
    }
    return true;
}
std::weak_ptr<KRWhatTrackViewController> shownHistory;
std::weak_ptr<KRVideoListViewController> shownVideos;
std::weak_ptr<KRVideoWebsiteViewController> shownWebsite;
bool playFirstVideo = false;

// The development server's video channel of one kind, made in the store.
core::Ref<KRVideoChannel> videoChannel(const std::string& identifier, const std::string& title, long type) {
    // Channels are made in the default document's managed object context, so the list and the
    // website screens find them there.
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    // Returns the existing channel with this identifier or creates one; the type goes in both as a
    // value and as a number.
    return KRVideoChannel::getOrCreateVideoChannelWithIdentifier(identifier, title, core::Value(type), type, context);
}

// The first row of the video list, when it is on screen.
core::Ref<KRVideoCellController> firstVideoRow(KRVideoListViewController& list) {
    // Null when the list has no table controller yet or its first section has no rows.
    if (!list.tableController() || list.tableView()->numberOfRowsInSection(0) == 0) return nullptr;
    // The cast gives null when the first row is not a video row.
    return std::dynamic_pointer_cast<KRVideoCellController>(
        list.tableController()->cellControllerForRowAtIndexPath({0, 0}));
}

bool imageShown(const core::Ref<ui::ImageView>& view, const char* placeholder) {
    // True only for a non-null view with an image whose name differs from the placeholder's; a
    // null view or image gives false.
    return view && view->image() && ui::nameOfImage(view->image()) != placeholder;
}

// ---- the news account screens ----------------------------------------------------------

std::weak_ptr<BCLoginViewController> shownLogin;
// The profile shown last, read by profileShowsDossiers.
std::weak_ptr<BCProfileViewController> shownProfile;
// The settings, reset-password or change-password screen shown last; those three entries share it,
// and their ready tests only wait for its view.
std::weak_ptr<ui::ViewController> shownAccountForm;

// The profile's host: it gives the header (with the signed-in reader) and
// hears the chosen dossier and the header's button.
class ProfileHost : public BCProfileViewControllerDataSource,
                    public BCProfileViewControllerDelegate,
                    public BCProfileHeaderViewControllerDelegate {
public:
    // Answers true so the profile asks this host for its header.
    bool answersHeaderViewController() const override { return true; }
    core::Ref<ui::ViewController> headerViewControllerForProfileViewController(BCProfileViewController&) override {
        // A new header for each call, filled with the signed-in reader, or with an empty value
        // when nobody is signed in.
        auto header = BCProfileHeaderViewController::create();
        auto user = BCUser::currentUser();
        header->userObjectController()->setContent(user ? core::Value(user) : core::Value());
        // self is set by profileHost just after the host is made, so the lock gives the same
        // shared host as the header's delegate.
        header->setDelegate(self.lock());
        return header;
    }
    bool answersDidSelectDossier() const override { return true; }
    // Only logs the chosen dossier; no page is opened from here.
    void didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>& dossier) override {
        std::printf("kestrel-screens: dossier %s chosen\n", dossier->name().c_str());
        std::fflush(stdout);
    }
    bool answersDidTapProfileButton() const override { return true; }
    // Only logs the tap.
    void didTapProfileButton(BCProfileHeaderViewController&, ui::Button*) override {
        std::printf("kestrel-screens: the header's button was tapped\n");
        std::fflush(stdout);
    }
    // A weak pointer to this host, so it can hand itself out as a shared delegate without owning
    // itself.
    std::weak_ptr<ProfileHost> self;
};

// One host for the whole program, made on the first call; the lambda fills self before anyone gets
// the host.
std::shared_ptr<ProfileHost> profileHost() {
    static auto host = [] {
        auto made = std::make_shared<ProfileHost>();
        made->self = made;
        return made;
    }();
    return host;
}

// Shows the signed-in reader's profile as the root of `navigation`.
void showProfile(const std::shared_ptr<ui::NavigationController>& navigation, const core::Ref<BCInstance>& instance) {
    // The profile of whoever is signed in at this moment, with the instance given.
    auto profile = BCProfileViewController::initWithUser(BCUser::currentUser(), instance);
    profile->setDataSource(profileHost());
    profile->setDelegate(profileHost());
    profile->setTitle("Mon profil");
    shownProfile = profile;
    // The bar comes back here because the login entry hid it.
    navigation->setNavigationBarHidden(false);
    // Replaces the whole stack, so the login form (if any) goes and the profile becomes the root.
    navigation->setViewControllers({profile}, false);
}

// The login form's host: the form fills the screen (no bar, as when it is
// presented); a login shows the reader's profile, the reset link the
// reset-password form.
class LoginHost : public BCLoginViewControllerDelegate {
public:
    // The stack made by the login entry, held weakly; set by make before the instance is listed.
    std::weak_ptr<ui::NavigationController> navigation;
    // Set in the listing's callback, once the first instance is known.
    core::Ref<BCInstance> instance;
    // The sample reader is logged in: the screen is ready with the profile.
    bool sample = false;

    bool answersDidLogin() const override { return true; }
    // A non-null user with a live stack leads to the profile; otherwise the login form stays.
    void didLogin(BCLoginViewController&, const core::Ref<BCUser>& user) override {
        std::printf("kestrel-screens: %s logged in\n", user ? user->nameDescription().c_str() : "nobody");
        std::fflush(stdout);
        if (auto nav = navigation.lock(); nav && user) showProfile(nav, instance);
    }
    bool answersShouldResetPassword() const override { return true; }
    // The reset form is pushed with the login field's text as its username, so the reader does not
    // type it again.
    void shouldResetPassword(BCLoginViewController& login) override {
        auto nav = navigation.lock();
        if (!nav) return;
        auto reset = BCResetPasswordViewController::initWithInstance(instance);
        reset->setOriginalUsername(login.username());
        nav->pushViewController(reset, true);
    }
    bool answersShouldCreateUserAccount() const override { return true; }
    // Only logs: no screen is opened.
    void shouldCreateUserAccount(BCLoginViewController&) override {
        std::printf("kestrel-screens: account creation is the service's web page, not shown here\n");
        std::fflush(stdout);
    }
};

// One login host for the program; each login entry overwrites its stack, sample flag and instance.
std::shared_ptr<LoginHost> loginHost() {
    static auto host = std::make_shared<LoginHost>();
    return host;
}

// Ready when the profile's table is made, its dossier list is not syncing and the first section
// has at least one row.
bool profileShowsDossiers() {
    auto profile = shownProfile.lock();
    if (!profile || !profile->isViewLoaded() || !profile->tableView()) return false;
    const auto& dossiers = profile->userDossiersRemoteArrayController();
    return dossiers && !dossiers->isSyncing() && profile->tableView()->numberOfRowsInSection(0) > 0;
}

// Logs the sample reader in through the client, then calls `then`.
void signInSampleReader(std::function<void()> then) {
    // Already signed in: then runs at once, synchronously, with no request.
    if (BCUser::currentUser()) return then();
    // The sample login and its password from the development server's session data.
    BCClient::sharedClient()->loginWithOptions({{BCClientLoginKey, core::Value(devserver::SampleLogin)},
                                                {BCClientPasswordKey, core::Value(devserver::samplePassword())}},
                                               [then](bool granted, core::ErrorPtr error) {
                                                   // A refused login ends here and then is never
                                                   // called.
                                                   if (!granted)
                                                       return newsFailure("the sample reader could not log in", error);
                                                   then();
                                               });
}

// ---- the comments and the search ------------------------------------------------------

std::weak_ptr<BCListCommentsViewController> shownComments;
std::weak_ptr<BCPostCommentViewController> shownPostComment;
std::weak_ptr<BCSearchViewController> shownSearch;

// The article `identifier` among the first page of the first instance's
// active thema, handed to `then`.
void withArticle(const Request& request, long identifier, std::function<void(core::Ref<BCArticle>)> then) {
    // Lists the instance first, then its active thema's articles with the same paging options as
    // the article page entry.
    withFirstInstance(request, [identifier, then](core::Ref<BCInstance> instance) {
        BCClient::sharedClient()->listArticlesForThema(
            core::Value(instance->activeThema()->identifier()), instance->hostURL(), {{"de", 0u}, {"a", 15u}},
            [identifier, then](const core::Value& result, core::ErrorPtr error) {
                // An error or a non-array answer ends with a logged failure.
                if (error || !result.isArray()) return newsFailure("the thema's articles could not be listed", error);
                for (const auto& value : result.array()) {
                    auto article = value.objectAs<BCArticle>();
                    // Returns on the first article whose identifier equals the one asked for.
                    if (article && article->identifier().integerValue() == identifier) return then(article);
                }
                // Reached when no article on that page has the identifier.
                newsFailure("no such article in the thema's first page", nullptr);
            });
    });
}

// An article identifier, 101 (the article with many comments) by default.
bool articleArgument(const Request& request, long* identifier, std::string* error) {
    // With no argument, devserver::ManyCommentsArticle is used.
    if (request.argument.empty()) {
        *identifier = devserver::ManyCommentsArticle;
        return true;
    }
    char* end = nullptr;
    // Base ten; strtol skips leading white space, so " 12" gives 12.
    long value = std::strtol(request.argument.c_str(), &end, 10);
    // "12" is accepted; "12x" stops at "x" and "" or "abc" stop at the start, and "0" or "-3" are
    // not positive, so all of those are refused.
    if (end == request.argument.c_str() || *end != '\0' || value <= 0) {
        *error = "the article is a positive number, not \"" + request.argument + "\"";
        return false;
    }
    *identifier = value;
    return true;
}

// The comment list of `article` as a news screen shows it: under the bar.
core::Ref<BCListCommentsViewController> commentsOf(const core::Ref<BCArticle>& article) {
    // The instance comes through the article's thema; with no thema the list gets a null instance.
    auto thema = article->thema();
    auto list = BCListCommentsViewController::initWithArticle(article, thema ? thema->instance() : nullptr);
    list->setTitle("Commentaires");
    return list;
}

// Loaded means an image view holding an image other than the one BCImageNamed returns for
// "placeholder-152x152.png".
bool pictureLoaded(const core::Ref<RIRemoteController>& controller) {
    auto view = controller ? controller->imageView() : nullptr;
    return view && view->image() &&
           view->image() != BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png");
}

// ---- the news dossier page ---------------------------------------------------------------

std::weak_ptr<BCDossierViewController> shownDossier;

// The dossier page's host: a tapped article opens its page on the stack,
// a tap on the subscribe button follows or unfollows (the sample reader
// must be signed in for the server to accept it).
class DossierHost : public BCDossierViewControllerDelegate {
public:
    // Answers true so the dossier page sends taps on its articles here.
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCDossierViewController& page, const core::Ref<BCArticle>& article) override {
        auto navigation = page.navigationController();
        if (!navigation || !article) return;
        auto details = BCDetailsArticleViewController::initWithArticle(article);
        // Recorded in shownArticle, the same pointer articlePageLoaded reads.
        shownArticle = details;
        navigation->pushViewController(details, true);
        details->setupBackBarButtonItem();
    }
    bool answersHandleSubscribeToDossierToggle() const override { return true; }
    void handleSubscribeToDossierToggle(BCDossierViewController& page, const core::Ref<BCDossier>& dossier) override {
        // A null dossier is ignored; otherwise the page toggles its own subscription.
        if (dossier) page.subscribeToDossierToggle(dossier);
    }
};
// One delegate for the program, given to each dossier page.
const auto dossierHost = std::make_shared<DossierHost>();

// The dossier page shown with its first page of articles and its header
// picture loaded.
bool dossierShown() {
    // Ready needs the page in its data state with its article list not syncing.
    auto page = shownDossier.lock();
    if (!page || !page->isViewLoaded() || page->state() != BCDossierViewController::StateData) return false;
    const auto& articles = page->articlesRemoteArrayController();
    if (!articles || articles->isSyncing()) return false;
    // The header's picture loaded, when it comes from the server in use (the
    // samples' media name the fixed port).
    const auto& header = page->headerRemoteImageController();
    bool fromServer =
        header && header->url().isURL() && header->url().url().absoluteString().starts_with(newsServerURL + "/");
    // A header not from this server, or no header at all, does not hold the page back.
    return !fromServer || (!header->loading() && pictureLoaded(header));
}

}  // namespace

// Built on the first call and kept for the program; the same vector is returned each time.
const std::vector<Entry>& catalog() {
    static const std::vector<Entry> entries{
        Entry{
            .name = "KRRadioPlayerViewController",
            .arguments = "full | footer (full by default)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                // The mode comes from the argument: "", "full" or "0" give full, "footer" or "1"
                // give footer, anything else is an error.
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
                // The player is recorded before it is wrapped, so ready can reach it without the
                // hosts around it.
                auto player = KRRadioPlayerViewController::initWithMode(mode);
                shownPlayer = player;
                return inRadioNavigation(std::make_shared<PlayerHost>(player));
            },
            .ready =
                [] {
                    // Ready once the player plays or has failed, its radio has a current track and
                    // its cover shows an image other than the track placeholder.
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
                // Takes no argument; the picker is wrapped in PickerHost, which marks the playing
                // radio once radios are listed.
                if (!noArgument(request, error)) return nullptr;
                auto picker = KRRadioPickerViewController::create();
                shownPicker = picker;
                return inRadioNavigation(std::make_shared<PickerHost>(picker));
            },
            .ready =
                [] {
                    auto picker = shownPicker.lock();
                    // Not ready before a radio is selected and the collection view exists.
                    if (!picker || !picker->selectedRadio() || !picker->collectionView()) return false;
                    long count = picker->collectionView()->numberOfItemsInSection(0);
                    bool marked = false;
                    // Each cell of the first section must exist and show a logo other than
                    // "img_logo"; a cell that cellForItemAtIndexPath does not give makes the
                    // picker not ready.
                    for (long row = 0; row < count; ++row) {
                        auto cell = std::dynamic_pointer_cast<KRRadioCollectionViewCell>(
                            picker->collectionView()->cellForItemAtIndexPath({0, row}));
                        if (!cell || !imageShown(cell->imageView(), "img_logo")) return false;
                        // At least one cell must show its selected mark; with no cells at all the
                        // picker is not ready.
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
                // The cast is sound because inRadioNavigation returns a NavigationController.
                auto navigation = std::static_pointer_cast<ui::NavigationController>(
                    inRadioNavigation(std::make_shared<ShowPageStandIn>()));
                // The podcast is pushed later, when both listings have answered; the callback
                // records it for ready.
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
                    // "-00:00" is taken as not yet timed, so a player that plays but has no
                    // duration yet is not ready.
                    bool timed = remaining && !remaining->text().empty() && remaining->text() != "-00:00";
                    bool settled =
                        (state == KRPodcastPlayerStatePlaying && timed) || state == KRPodcastPlayerStateFailed;
                    const auto& pictures = screen->remoteImageController();
                    auto image = pictures ? pictures->imageView() : nullptr;
                    // Also needs the podcast's picture shown (not "img_logo") or its fetch ended
                    // without one.
                    return settled && pictureSettled(pictures, imageShown(image, "img_logo"));
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCListArticlesViewController",
            .arguments = "[open] (the server's first news instance, its active thema; open: then its first "
                         "article's page)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                // Accepts nothing or "open"; any other argument is refused.
                if (!request.argument.empty() && request.argument != "open") {
                    *error = "the list takes open or nothing, not \"" + request.argument + "\"";
                    return nullptr;
                }
                // Both globals are read later by ready and dossierShown, so they hold this
                // request's values.
                openFirstArticle = request.argument == "open";
                newsServerURL = request.serverURL;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                // The list replaces the first page once the first instance is known, with
                // ArticleOpener as its delegate.
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    auto list = BCListArticlesViewController::initWithInstance(instance);
                    list->setTitle(instance->name());
                    list->setDelegate(articleOpener);
                    shownArticles = list;
                    nav->setViewControllers({list}, false);
                });
                return navigation;
            },
            .ready =
                [] {
                    auto list = shownArticles.lock();
                    // Listed means the view exists, there is a first article, the state is past
                    // loading and the article list is not syncing.
                    bool listed = list && list->isViewLoaded() && list->firstArticle() &&
                                  list->state() != BCListArticlesViewController::StateLoading &&
                                  !list->remoteArrayController()->isSyncing();
                    // The header's picture loaded, when it comes from the
                    // server in use (the samples' media name the fixed port).
                    auto header = listed ? list->headerRemoteController() : nullptr;
                    bool fromServer = header && header->url().isURL() &&
                                      header->url().url().absoluteString().starts_with(newsServerURL + "/");
                    // A header picture from the server in use must have finished and be in its
                    // image view before the list counts.
                    if (fromServer) listed = !header->loading() && header->imageView() && header->imageView()->image();
                    // Without "open", the list alone decides; with it, the article page must load
                    // too.
                    if (!openFirstArticle || !listed) return listed;
                    // Listed: the first article opens as a person's tap on it does.
                    if (!firstArticleOpened) {
                        firstArticleOpened = true;
                        // Selecting through the list, as a tap would, makes ArticleOpener push and
                        // record the page.
                        list->selectFirstArticle(nullptr);
                    }
                    // From now on the entry waits for the opened article's page.
                    return articlePageLoaded();
                },
            .playsRadio = false,
            .settleSeconds = 1.0,
        },
        Entry{
            .name = "BCDetailsArticleViewController",
            .arguments = "(none: the first article of the server's first news instance)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    // Lists the active thema's articles with the same options as withArticle, then
                    // shows the first one as the root.
                    BCClient::sharedClient()->listArticlesForThema(
                        core::Value(instance->activeThema()->identifier()), instance->hostURL(),
                        {{"de", 0u}, {"a", 15u}}, [weak](const core::Value& result, core::ErrorPtr listError) {
                            // The stack is checked first, so a released stack ends the callback
                            // quietly.
                            auto nav = weak.lock();
                            if (!nav) return;
                            if (listError || !result.isArray() || result.array().empty())
                                return newsFailure("the thema's articles could not be listed", listError);
                            auto article = result.array()[0].objectAs<BCArticle>();
                            if (!article) return newsFailure("the first article is not an article", nullptr);
                            auto page = BCDetailsArticleViewController::initWithArticle(article);
                            shownArticle = page;
                            // The page replaces the first page as the root of the stack, so there
                            // is no list under it.
                            nav->setViewControllers({page}, false);
                        });
                });
                return navigation;
            },
            .ready = articlePageLoaded,
            .playsRadio = false,
            .settleSeconds = 1.0,
        },
        Entry{
            .name = "BCLoginViewController",
            .arguments = "(none) | sample (logs the sample reader in, then shows the profile)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                // Accepts nothing or "sample"; with "sample" the form is filled with the sample
                // reader's login and password.
                bool sample = request.argument == "sample";
                if (!sample && !request.argument.empty()) {
                    *error = "the login takes no argument or \"sample\", not \"" + request.argument + "\"";
                    return nullptr;
                }
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                // The shared host learns the stack and the flag now; its instance only once the
                // listing answers.
                loginHost()->navigation = weak;
                loginHost()->sample = sample;
                withFirstInstance(request, [weak, sample](core::Ref<BCInstance> instance) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    loginHost()->instance = instance;
                    auto login = BCLoginViewController::initFromInstance(instance);
                    login->setDelegate(loginHost());
                    shownLogin = login;
                    // The bar is hidden so the form fills the screen; showProfile shows it again.
                    nav->setNavigationBarHidden(true);
                    nav->setViewControllers({login}, false);
                    // Reading view() makes the view load, so the fields exist before fill writes
                    // into them.
                    login->view();  // the fields exist from here on
                    if (sample)
                        login->fill({{BCClientLoginKey, core::Value(devserver::SampleLogin)},
                                     {BCClientPasswordKey, core::Value(devserver::samplePassword())}});
                });
                return navigation;
            },
            .ready =
                [] {
                    // Once a profile is shown, readiness is the profile's; with "sample" this is
                    // the only way to become ready.
                    if (shownProfile.lock()) return profileShowsDossiers();
                    auto login = shownLogin.lock();
                    // Without "sample", ready once the form is loaded and no login is under way.
                    return login && login->isViewLoaded() && !login->isLoggingIn() && !loginHost()->sample;
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCProfileViewController",
            .arguments = "(none: the sample reader, logged in first)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                // Lists the instance, signs the sample reader in if nobody is, then shows the
                // profile as the root.
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    signInSampleReader([weak, instance] {
                        if (auto nav = weak.lock()) showProfile(nav, instance);
                    });
                });
                return navigation;
            },
            .ready = [] { return profileShowsDossiers(); },
            .playsRadio = false,
        },
        Entry{
            .name = "BCSettingsViewController",
            .arguments = "(none: pushed over a stand-in profile)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                // The settings are pushed over the first page, so the stack has a back button.
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    auto settings = BCSettingsViewController::initWithInstance(instance);
                    settings->setTitle("Paramètres");
                    shownAccountForm = settings;
                    nav->pushViewController(settings, false);
                });
                return navigation;
            },
            .ready =
                [] {
                    auto screen = shownAccountForm.lock();
                    return screen && screen->isViewLoaded();
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCResetPasswordViewController",
            .arguments = "(none: the sample reader's login in the field)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                // The reset form is the root, with the bar hidden and the sample login as its
                // username.
                if (!noArgument(request, error)) return nullptr;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    auto reset = BCResetPasswordViewController::initWithInstance(instance);
                    reset->setOriginalUsername(devserver::SampleLogin);
                    shownAccountForm = reset;
                    nav->setNavigationBarHidden(true);
                    nav->setViewControllers({reset}, false);
                });
                return navigation;
            },
            .ready =
                [] {
                    auto screen = shownAccountForm.lock();
                    return screen && screen->isViewLoaded();
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCChangePasswordViewController",
            .arguments = "(none)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                // The change-password form is pushed over the first page, like the settings.
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    auto change = BCChangePasswordViewController::initWithInstance(instance);
                    change->setTitle("Mot de passe");
                    shownAccountForm = change;
                    nav->pushViewController(change, false);
                });
                return navigation;
            },
            .ready =
                [] {
                    auto screen = shownAccountForm.lock();
                    return screen && screen->isViewLoaded();
                },
            .playsRadio = false,
        },
        Entry{
            .name = "KRHomeViewController",
            .arguments = "[interstitial] (the run's interstitial from the server's ad host; none by default)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                // "interstitial" configures the ad server with the request's server before the
                // home screen is made; any other non-empty argument is refused.
                if (request.argument == "interstitial") {
                    ads::AdServer::configure(1, request.serverURL);
                } else if (!request.argument.empty()) {
                    *error = "the home screen takes \"interstitial\" or nothing, not \"" + request.argument + "\"";
                    return nullptr;
                }
                auto home = KRHomeViewController::create();
                // The home screen reads from the request's server through its own client.
                home->setClient(radioClient(request));
                shownHome = home;
                return inRadioNavigation(home);
            },
            .ready =
                [] {
                    auto home = shownHome.lock();
                    if (!home || !home->isViewLoaded()) return false;
                    const auto& controller = home->radioPlayerController();
                    auto radio = controller->radio();
                    // Ready needs the player playing or failed, the track cover past its
                    // placeholder, the current show in a fully opaque header and a background
                    // image.
                    bool settled = controller->state() == KRRadioPlayerStatePlaying ||
                                   controller->state() == KRRadioPlayerStateFailed;
                    auto cover = home->trackPlayerViewController()->currentTrackImageView();
                    bool coverShown = cover && ui::nameOfImage(cover->image()) != "current_track_placeholder";
                    bool showShown = radio && radio->currentShow() && !home->headerView()->isHidden() &&
                                     home->headerView()->alpha() == 1.0;
                    return settled && coverShown && showShown && home->currentTrackBackgroundImageView()->image();
                },
        },
        Entry{
            .name = "KRShowsListViewController",
            .arguments = "(none)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto list = KRShowsListViewController::create();
                // The list gets its own client for the request's server.
                list->setClient(radioClient(request));
                shownShowsList = list;
                return inRadioNavigation(list);
            },
            .ready =
                [] {
                    auto list = shownShowsList.lock();
                    // Not ready while the show list updates; then every row made must show its
                    // picture or have ended its fetch.
                    if (!list || !list->isViewLoaded() || list->showRemoteArrayController()->isUpdating()) return false;
                    return rowsShowPictures(*list);
                },
        },
        Entry{
            .name = "KRShowDetailsViewController",
            .arguments = "(none: the server's first show)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                // The same client lists the shows here and is handed to the show page.
                auto client = radioClient(request);
                auto navigation = std::static_pointer_cast<ui::NavigationController>(
                    inRadioNavigation(std::make_shared<ShowPageStandIn>()));
                std::weak_ptr<ui::NavigationController> weak = navigation;
                // The block copies the client, so it lives until the listing answers; the stack is
                // held weakly.
                client->listShowsWithOptions({}, [client, weak](const core::Value& shows, core::ErrorPtr listError) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    if (listError || !shows.isArray() || shows.array().empty())
                        return newsFailure("the shows could not be listed", listError);
                    auto show = shows.array()[0].objectAs<KRShow>();
                    if (!show) return newsFailure("the first show is not a show", nullptr);
                    // The show page replaces ShowPageStandIn as the root of the stack.
                    auto page = KRShowDetailsViewController::initWithShow(show, client);
                    shownShowPage = page;
                    nav->setViewControllers({page}, false);
                });
                return navigation;
            },
            .ready =
                [] {
                    auto page = shownShowPage.lock();
                    if (!page || !page->isViewLoaded()) return false;
                    // Listed means the page shows its podcasts or its infos; it also needs its
                    // podcast list not updating and its picture shown or ended.
                    bool listed =
                        page->state() == KRShowDetailsStatePodcasts || page->state() == KRShowDetailsStateInfos;
                    const auto& pictures = page->remoteImageController();
                    auto image = pictures ? pictures->imageView() : nullptr;
                    return listed && !page->podcastsRemoteArrayController()->isUpdating() &&
                           pictureSettled(pictures, imageShown(image, "img_logo"));
                },
        },
        Entry{
            .name = "BCListCommentsViewController",
            .arguments = "ARTICLE (an article of the first instance's active thema; 101, with 40 comments, by default)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                long identifier = 0;
                // Refused arguments set the error and give null; an empty one means
                // ManyCommentsArticle.
                if (!articleArgument(request, &identifier, error)) return nullptr;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                withArticle(request, identifier, [weak](core::Ref<BCArticle> article) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    auto list = commentsOf(article);
                    shownComments = list;
                    // The comments list becomes the root once the article is found.
                    nav->setViewControllers({list}, false);
                });
                return navigation;
            },
            .ready =
                [] {
                    auto list = shownComments.lock();
                    // Ready when the view exists, the state is past loading and the comments list
                    // is not syncing.
                    return list && list->isViewLoaded() &&
                           list->state() != BCListCommentsViewController::StateLoading &&
                           !list->commentsRemoteArrayController()->isSyncing();
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCPostCommentViewController",
            .arguments = "ARTICLE (as for BCListCommentsViewController; the sample reader logs in first)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                long identifier = 0;
                if (!articleArgument(request, &identifier, error)) return nullptr;
                auto navigation = inNewsNavigation();
                // White bar items, unlike the other news stacks, for the comment form's buttons.
                navigation->navigationBar()->setTintColor(gfx::Color::white());
                std::weak_ptr<ui::NavigationController> weak = navigation;
                withArticle(request, identifier, [weak](core::Ref<BCArticle> article) {
                    // Logs in on every call, even when a reader is already signed in, then builds
                    // the form for the current user.
                    BCClient::sharedClient()->loginWithOptions(
                        {{BCClientLoginKey, devserver::SampleLogin},
                         {BCClientPasswordKey, devserver::samplePassword()}},
                        [weak, article](bool granted, core::ErrorPtr loginError) {
                            auto nav = weak.lock();
                            if (!nav) return;
                            // A refused login, or a login that leaves no current user, ends here.
                            if (!granted || !BCUser::currentUser())
                                return newsFailure("the sample reader could not log in", loginError);
                            auto post = BCPostCommentViewController::initWithArticle(
                                article, article->thema() ? article->thema()->instance() : nullptr,
                                BCUser::currentUser());
                            // initWithArticle gives null when the article's instance has no host.
                            if (!post) return newsFailure("the article's instance has no host", nullptr);
                            shownPostComment = post;
                            // The comments list sits under the form, so the back button leads to
                            // the comments.
                            nav->setViewControllers({commentsOf(article), post}, false);
                            // Writing, once the screen is in the window: the keyboard comes up.
                            std::weak_ptr<BCPostCommentViewController> shown = post;
                            // Posted to the main run loop so it runs after this callback returns,
                            // once the form is in the window.
                            core::RunLoop::main().post([shown] {
                                auto screen = shown.lock();
                                if (screen && screen->contentTextView())
                                    screen->contentTextView()->becomeFirstResponder();
                            });
                        });
                });
                return navigation;
            },
            .ready =
                [] {
                    auto post = shownPostComment.lock();
                    // Ready when the view exists and the picture has loaded, or its fetch ended
                    // without one.
                    return post && post->isViewLoaded() &&
                           pictureSettled(post->remoteImageController(), pictureLoaded(post->remoteImageController()));
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCSearchViewController",
            .arguments = "TEXT (searched in the first instance's articles; \"e\" by default)",
            .make = [](const Request& request, std::string*) -> core::Ref<ui::ViewController> {
                // Takes any argument as the search text; the error pointer is not used, so this
                // entry cannot refuse one.
                auto navigation = inNewsNavigation();
                navigation->navigationBar()->setTintColor(gfx::Color::white());
                std::weak_ptr<ui::NavigationController> weak = navigation;
                // An empty argument searches "e".
                std::string text = request.argument.empty() ? "e" : request.argument;
                withFirstInstance(request, [weak, text](core::Ref<BCInstance> instance) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    auto search = BCSearchViewController::initWithInstance(instance);
                    // The search bar becomes the navigation bar's title view.
                    search->navigationItem()->setTitleView(search->searchBar());
                    shownSearch = search;
                    nav->setViewControllers({search}, false);
                    // The bar across the navigation bar, as the hosts restyle it.
                    auto bar = search->searchBar();
                    gfx::Rect frame = bar->frame();
                    // The bar spans the navigation bar less 16 points: on a 375-point bar it is
                    // 359 points wide.
                    frame.size.width = nav->navigationBar()->bounds().size.width - 16;
                    bar->setFrame(frame);
                    // As typed, then the search button, with the field editing.
                    std::weak_ptr<BCSearchViewController> shown = search;
                    // Posted so it runs after the screen is in the stack; the copied text keeps
                    // its value after make returns.
                    core::RunLoop::main().post([shown, text] {
                        auto screen = shown.lock();
                        if (!screen) return;
                        auto searchBar = screen->searchBar();
                        // The order copies a person: the field takes focus, the text is set and
                        // reported as changed, then the search button is pressed.
                        searchBar->becomeFirstResponder();
                        searchBar->setText(text);
                        screen->textDidChange(*searchBar, text);
                        screen->searchButtonClicked(*searchBar);
                    });
                });
                return navigation;
            },
            .ready =
                [] {
                    auto search = shownSearch.lock();
                    if (!search || !search->isViewLoaded() || !search->searchHeaderTitleLabel()) return false;
                    // A search was sent and its answer is shown.
                    const auto& results = search->searchRemoteArrayController();
                    std::string title = search->searchHeaderTitleLabel()->text();
                    // Ready when a query was sent, the header no longer reads "RECHERCHE EN COURS
                    // POUR : ", the results are not syncing and the header label is fully opaque.
                    return results->query() && title != "RECHERCHE EN COURS POUR : " && !results->isSyncing() &&
                           search->searchHeaderTitleLabel()->alpha() == 1.0;
                },
            .playsRadio = false,
        },
        Entry{
            .name = "KRWhatTrackViewController",
            .arguments = "(none: the playing radio's last hour)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                auto screen = KRWhatTrackViewController::create();
                // The history's list reads from the request's server through its own client.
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
                    // Hands the shared player's radio to the screen when it has none yet, from
                    // inside the ready test.
                    if (playing && !screen->radio()) screen->setRadio(playing);
                    // Not ready while the activity indicator turns.
                    if (screen->activityIndicator()->isAnimating()) return false;
                    auto table = screen->tableView();
                    if (!table || table->numberOfRowsInSection(0) == 0) return false;
                    // Ready when the first row is a track row whose picture controller's image
                    // view holds an image.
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
                // The flag is read by ready, which starts the first video when "play" was given.
                playFirstVideo = request.argument == "play";
                // Video media are fetched from the request's server.
                KRVideoPlayerView::setMediaHostURL(core::URL::parse(request.serverURL));
                // The list shows the "youtube" channel of list type, made or found in the store.
                auto screen = KRVideoListViewController::initWithVideoChannel(
                    videoChannel("youtube", "Vidéos", KRVideoChannelTypeList));
                screen->videoRemoteArrayController()->setClient(radioClient(request));
                shownVideos = screen;
                return inRadioNavigation(screen);
            },
            .ready =
                [] {
                    auto screen = shownVideos.lock();
                    // Not ready before the list shows content and its first row exists.
                    if (!screen || screen->dataState() != KRDataStateContent) return false;
                    auto row = firstVideoRow(*screen);
                    if (!row) return false;
                    if (!playFirstVideo)
                        return row->remoteImageController()->imageView() &&
                               row->remoteImageController()->imageView()->image();
                    // Pressed once; ready when a picture of the clip shows.
                    if (row->state() == KRVideoCellStateIdle && !row->playerView()->player()) row->startPlayer(nullptr);
                    // Ready when the row plays, its view has a current frame and is fully opaque.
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
                // The channel's site is the server's "/channel/index.html".
                channel->setWebsiteURLString(request.serverURL + "/channel/index.html");
                auto screen = KRVideoWebsiteViewController::initWithVideoChannel(channel);
                shownWebsite = screen;
                return inRadioNavigation(screen);
            },
            .ready =
                [] {
                    auto screen = shownWebsite.lock();
                    // Loaded means the view exists, its data state is past loading, the web view
                    // has stopped loading and is fully opaque.
                    bool loaded = screen && screen->isViewLoaded() && screen->dataState() != KRDataStateLoading &&
                                  screen->webView() && !screen->webView()->isLoading() &&
                                  screen->webView()->alpha() >= 1.0;
                    // The web engine paints in its own process: give it a
                    // moment after the load (and the fade) before the picture.
                    static std::optional<std::chrono::steady_clock::time_point> loadedAt;
                    if (!loaded) return false;
                    if (!loadedAt) loadedAt = std::chrono::steady_clock::now();
                    // Ready only once more than 1500 ms have passed since that moment.
                    return std::chrono::steady_clock::now() - *loadedAt > std::chrono::milliseconds(1500);
                },
            .playsRadio = false,
        },
        Entry{
            .name = "BCDossierViewController",
            .arguments = "(none: dossier 501 of the server's first news instance, 20 articles in pages of 15)",
            .make = [](const Request& request, std::string* error) -> core::Ref<ui::ViewController> {
                if (!noArgument(request, error)) return nullptr;
                // Read by dossierShown to tell whether the header picture comes from this server.
                newsServerURL = request.serverURL;
                auto navigation = inNewsNavigation();
                std::weak_ptr<ui::NavigationController> weak = navigation;
                withFirstInstance(request, [weak](core::Ref<BCInstance> instance) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    // The dossier identifier is passed as text, built from
                    // devserver::ManyArticlesDossier.
                    auto page = BCDossierViewController::initWithDossier(std::to_string(devserver::ManyArticlesDossier),
                                                                         instance);
                    // DossierHost opens tapped articles on this stack and toggles the
                    // subscription.
                    page->setDelegate(dossierHost);
                    page->setTitle("Dossier");
                    shownDossier = page;
                    nav->setViewControllers({page}, false);
                });
                return navigation;
            },
            .ready = dossierShown,
            .playsRadio = false,
        },
    };
    return entries;
}

// Linear search through the catalog; null when no entry has that name, the first match otherwise.
const Entry* find(const std::string& name) {
    for (const Entry& entry : catalog())
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace screens
