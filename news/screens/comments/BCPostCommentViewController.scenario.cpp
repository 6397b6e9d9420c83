// The form that posts a comment on an article (as for the comment list),
// over the article's comment list, the sample reader logged in first, the
// keyboard up and a line typed into the field as on its keys: ready once the
// line is there and the reader's picture's load is over.
#include "news/screens/comments/BCListCommentsViewController.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/text/TextView.h"

namespace {

// What the reader types once the keyboard is up.
constexpr const char* TypedComment = "Super article, merci !";

const bool postRegistered = scenarios::add({
    .name = "BCPostCommentViewController",
    .family = "news/comments",
    .states = {"keyboard"},
    .freeState = true,
    .help = "keyboard: on the article with many comments; ARTICLE: as for BCListCommentsViewController; the sample "
            "reader logs in first, then types a line",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        long identifier = 0;
        if (!bcscenarios::articleArgument(request, &identifier, error)) return {};
        auto navigation = bcscenarios::inNewsNavigation();
        navigation->navigationBar()->setTintColor(gfx::Color::white());
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<BCPostCommentViewController>>();
        bcscenarios::withArticle(request, identifier, [weak, shown](core::Ref<BCArticle> article) {
            BCClient::sharedClient()->loginWithOptions(
                {{BCClientLoginKey, bcscenarios::SampleLogin}, {BCClientPasswordKey, bcscenarios::samplePassword()}},
                [weak, shown, article](bool granted, core::ErrorPtr loginError) {
                    auto nav = weak.lock();
                    if (!nav) return;
                    if (!granted || !BCUser::currentUser())
                        return scenarios::reportFailure("the sample reader could not log in", loginError);
                    auto post = BCPostCommentViewController::initWithArticle(
                        article, article->thema() ? article->thema()->instance() : nullptr, BCUser::currentUser());
                    if (!post) return scenarios::reportFailure("the article's instance has no host", nullptr);
                    *shown = post;
                    nav->setViewControllers({bcscenarios::commentsOf(article), post}, false);
                    // Writing, once the screen is in the window: the keyboard
                    // comes up, and a line is typed on it.
                    std::weak_ptr<BCPostCommentViewController> writing = post;
                    core::RunLoop::main().post([writing] {
                        auto screen = writing.lock();
                        if (!screen || !screen->contentTextView()) return;
                        screen->contentTextView()->becomeFirstResponder();
                        if (auto* window = screen->view()->window()) window->sendText(TypedComment);
                    });
                });
        });
        return {navigation, [shown] {
                    auto post = shown->lock();
                    return post && post->isViewLoaded() && post->contentTextView()->text() == TypedComment &&
                           bcscenarios::pictureSettled(post->remoteImageController(),
                                                       bcscenarios::pictureLoaded(post->remoteImageController()));
                }};
    },
    .playsRadio = false,
});

}  // namespace
