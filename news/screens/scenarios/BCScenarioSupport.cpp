#include "news/screens/scenarios/BCScenarioSupport.h"

#include <cstdlib>

#include "libs/remoteimage/RIRemoteController.h"
#include "news/screens/article/BCDetailsArticleViewController.h"
#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"
#include "news/screens/dossier/BCDossierViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/comments/BCListCommentsViewController.h"
#include "news/screens/profile/BCProfileHeaderViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"

namespace bcscenarios {

namespace {

// The profile's host: it gives the header (with the signed-in reader) and
// hears the chosen dossier and the header's button.
class ProfileHost : public BCProfileViewControllerDataSource,
                    public BCProfileViewControllerDelegate,
                    public BCProfileHeaderViewControllerDelegate,
                    public std::enable_shared_from_this<ProfileHost> {
public:
    bool answersHeaderViewController() const override { return true; }
    core::Ref<ui::ViewController> headerViewControllerForProfileViewController(BCProfileViewController&) override {
        auto header = BCProfileHeaderViewController::create();
        auto user = BCUser::currentUser();
        header->userObjectController()->setContent(user ? core::Value(user) : core::Value());
        header->setDelegate(shared_from_this());
        return header;
    }
    bool answersDidSelectDossier() const override { return true; }
    void didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>& dossier) override {
        scenarios::reportStep("dossier " + dossier->name() + " chosen");
    }
    bool answersDidTapProfileButton() const override { return true; }
    void didTapProfileButton(BCProfileHeaderViewController&, ui::Button*) override {
        scenarios::reportStep("the header's button was tapped");
    }
};

// Delegates are weak: the host lives as long as the program.
const std::shared_ptr<ProfileHost>& profileHost() {
    static const auto host = std::make_shared<ProfileHost>();
    return host;
}

}  // namespace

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

core::Ref<ui::NavigationController> inNewsNavigation(const core::Ref<ui::ViewController>& root) {
    auto navigation = inNewsNavigation();
    navigation->setViewControllers({root}, false);
    return navigation;
}

void withFirstInstance(const scenarios::Request& request, std::function<void(core::Ref<BCInstance>)> then,
                       std::function<void()> failed) {
    auto client = BCClient::sharedClient();
    client->setHostURL(core::URL::parse(request.serverURL));
    client->listInstance(
        [serverURL = request.serverURL, then, failed](const core::Value& result, core::ErrorPtr error) {
            auto fail = [&failed](const char* what, const core::ErrorPtr& reason) {
                scenarios::reportFailure(what, reason);
                if (failed) failed();
            };
            if (error || !result.isArray() || result.array().empty())
                return fail("the news instances could not be listed", error);
            auto instance = result.array()[0].objectAs<BCInstance>();
            // Its first thema, whichever an earlier scene of this program
            // made active (the stored instance is the same object).
            if (instance) instance->setActiveThema(nullptr);
            if (!instance || !instance->activeThema()) return fail("the first news instance has no thema", nullptr);
            instance->setHostURL(core::URL::parse(serverURL));
            // The sample's style sheet names the fixed address too: a page waits
            // for its style sheet before it draws, so it comes from this server.
            if (auto css = instance->cssURL())
                instance->setCssURL(core::URL::parse(serverURL + (css->path().empty() ? "/" : css->path())));
            scenarios::reportStep("news " + instance->name() + ", thema " + instance->activeThema()->name());
            then(instance);
        });
}

core::Ref<BCInstance> firstInstanceNow(const scenarios::Request& request, std::string* error) {
    auto listed = std::make_shared<core::Ref<BCInstance>>();
    auto answered = std::make_shared<bool>(false);
    withFirstInstance(
        request,
        [listed, answered](core::Ref<BCInstance> instance) {
            *listed = std::move(instance);
            *answered = true;
        },
        [answered] { *answered = true; });
    core::RunLoop::main().runUntil([answered] { return *answered; }, 30);
    if (!*listed) *error = "the server's news instances could not be listed from " + request.serverURL;
    return *listed;
}

scenarios::Scene placedScreen(
    const scenarios::Request& request,
    std::function<core::Ref<ui::ViewController>(ui::NavigationController&, const core::Ref<BCInstance>&)> place) {
    auto navigation = inNewsNavigation();
    std::weak_ptr<ui::NavigationController> weak = navigation;
    auto shown = std::make_shared<std::weak_ptr<ui::ViewController>>();
    withFirstInstance(request, [weak, shown, place](core::Ref<BCInstance> instance) {
        if (auto nav = weak.lock()) *shown = place(*nav, instance);
    });
    return {navigation, [shown] {
                auto screen = shown->lock();
                return screen && screen->isViewLoaded();
            }};
}

void withArticle(const scenarios::Request& request, long identifier, std::function<void(core::Ref<BCArticle>)> then) {
    withFirstInstance(request, [identifier, then](core::Ref<BCInstance> instance) {
        BCClient::sharedClient()->listArticlesForThema(
            core::Value(instance->activeThema()->identifier()), instance->hostURL(), {{"de", 0u}, {"a", 15u}},
            [identifier, then](const core::Value& result, core::ErrorPtr error) {
                if (error || !result.isArray())
                    return scenarios::reportFailure("the thema's articles could not be listed", error);
                for (const auto& value : result.array()) {
                    auto article = value.objectAs<BCArticle>();
                    if (article && article->identifier().integerValue() == identifier) return then(article);
                }
                scenarios::reportFailure("no such article in the thema's first page", nullptr);
            });
    });
}

bool articleArgument(const scenarios::Request& request, long* identifier, std::string* error) {
    if (request.state.empty() || request.state == "data" || request.state == "keyboard") {
        *identifier = bcscenarios::ManyCommentsArticle;
        return true;
    }
    char* end = nullptr;
    long value = std::strtol(request.state.c_str(), &end, 10);
    if (end == request.state.c_str() || *end != '\0' || value <= 0) {
        *error = "the article is a positive number, not \"" + request.state + "\"";
        return false;
    }
    *identifier = value;
    return true;
}

core::Ref<BCListCommentsViewController> commentsOf(const core::Ref<BCArticle>& article) {
    auto thema = article->thema();
    auto list = BCListCommentsViewController::initWithArticle(article, thema ? thema->instance() : nullptr);
    list->setTitle("Commentaires");
    return list;
}

void signInSampleReader(std::function<void()> then) {
    // Logged in even when a reader is remembered from an earlier run: the
    // server in use holds no session of it.
    BCClient::sharedClient()->loginWithOptions({{BCClientLoginKey, core::Value(bcscenarios::SampleLogin)},
                                                {BCClientPasswordKey, core::Value(bcscenarios::samplePassword())}},
                                               [then](bool granted, core::ErrorPtr error) {
                                                   if (!granted)
                                                       return scenarios::reportFailure(
                                                           "the sample reader could not log in", error);
                                                   then();
                                               });
}

core::Ref<BCProfileViewController> showProfile(const core::Ref<ui::NavigationController>& navigation,
                                               const core::Ref<BCInstance>& instance,
                                               const std::function<void(ui::ViewController&)>& standIns) {
    auto profile = BCProfileViewController::initWithUser(BCUser::currentUser(), instance);
    profile->setDataSource(profileHost());
    profile->setDelegate(profileHost());
    profile->setTitle("Mon profil");
    if (standIns) standIns(*profile);
    navigation->setNavigationBarHidden(false);
    navigation->setViewControllers({profile}, false);
    return profile;
}

bool profileShowsDossiers(const core::Ref<BCProfileViewController>& profile) {
    if (!profile || !profile->isViewLoaded() || !profile->tableView()) return false;
    const auto& dossiers = profile->userDossiersRemoteArrayController();
    return dossiers && !dossiers->isSyncing() && profile->tableView()->numberOfRowsInSection(0) > 0;
}

bool pictureSettled(const core::Ref<RIRemoteController>& controller, bool shown) {
    return shown || (controller && controller->url().isURL() && !controller->loading());
}

bool pictureLoaded(const core::Ref<RIRemoteController>& controller) {
    auto view = controller ? controller->imageView() : nullptr;
    return view && view->image() &&
           view->image() != BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png");
}

bool pictureFromServer(const core::Ref<RIRemoteController>& controller, const std::string& serverURL) {
    return controller && controller->url().isURL() &&
           controller->url().url().absoluteString().starts_with(serverURL + "/");
}

bool ArticlePageCheck::operator()(const core::Ref<BCDetailsArticleViewController>& page) {
    bool loaded = page && page->isViewLoaded() && page->dataState() == ui::ContentStateData && page->isPageLoaded();
    if (!loaded) return false;
    if (measured_.lock() != page) {
        measured_ = page;
        answered_ = std::make_shared<bool>(false);
        page->webView()->evaluateScript(
            "document.body.getBoundingClientRect().height",
            [answered = answered_](std::optional<std::string>, core::ErrorPtr) { *answered = true; });
    }
    return *answered_;
}

bool articlesListed(const core::Ref<BCListArticlesViewController>& list) {
    return list && list->isViewLoaded() && list->state() != ui::ContentStateLoading &&
           !list->remoteArrayController()->isSyncing();
}

bool articlesListed(const core::Ref<BCBrivoListArticlesViewController>& list) {
    return list && list->isViewLoaded() && articlesListed(list->listArticlesViewController());
}

bool dossierListed(const core::Ref<BCDossierViewController>& page) {
    return page && page->isViewLoaded() && page->state() != ui::ContentStateLoading &&
           (!page->articlesRemoteArrayController() || !page->articlesRemoteArrayController()->isSyncing());
}

}  // namespace bcscenarios
