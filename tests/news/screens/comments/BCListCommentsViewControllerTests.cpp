// The comment list and the comment posting screen in the headless host
// against the development server's news answers (its session, its comment
// pages and posts): pages of 15 with the more cell until all 40 comments of
// the sample article, a posted comment listed once at the top on return,
// the send button that stays off for a blank text, a refused post, and an
// article without comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/comments/BCBrivoListCommentsViewController.h"
#include "news/screens/comments/BCCommentArrayControllerSectionDescription.h"
#include "news/screens/comments/BCCommentCellController.h"
#include "news/screens/comments/BCListCommentsViewController.h"
#include "news/screens/comments/BCPostCommentViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/services/model/BCComment.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/sheets/ProgressHUD.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/testing/TableDrivers.h"
#include "platform/ui/text/Keyboard.h"
#include "tests/news/services/NewsServicesTestSupport.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScenarioFixture.h"
#include "tools/devserver/DevServerNewsComments.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

// The sample reader's password, as the scenarios log her in.
const std::string Password = bcscenarios::samplePassword();

class BCCommentsTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, Password);
        // The comments dated back from the moment the screens are shown at.
        devserver::installNewsComments(server, nullptr,
                                       [] { return static_cast<std::time_t>(testsupport::ScreenMoment); });
        net::HTTPFetcher::setConnectToForTesting(
            {server.connectToEntry("www.brivo.test"), server.connectToEntry("media.brivo.test")});
        BCClient::resetSharedClient();
        auto context = newstest::newsContext();
        // The instance on the service's own host, so that the session cookie
        // of the login goes with the posts.
        instance = newstest::storedInstance("www", {{"mediaSubDomain", "www"}, {"mediaDomain", "brivo.test"}});
        auto thema = context->insertNewObject("Thema");
        thema->setValueForKey(core::Value("10"), "identifier");
        thema->setValueForKey(core::Value(std::static_pointer_cast<store::ManagedObject>(instance)), "instance");
        article = std::dynamic_pointer_cast<BCArticle>(context->insertNewObject("Article"));
        article->setValueForKey(core::Value(devserver::ManyCommentsArticle), "identifier");
        article->setValueForKey(core::Value("Le festival d'été ouvre ses portes"), "title");
        article->setValueForKey(core::Value(thema), "thema");
        core::ErrorPtr error;
        ASSERT_TRUE(context->save(&error));
    }
    void TearDown() override {
        testsupport::ScenarioFixture::TearDown();
        net::HTTPFetcher::setConnectToForTesting({});
        BCClient::resetSharedClient();
    }

    void signIn() {
        bool done = false;
        bool granted = false;
        BCClient::sharedClient()->loginWithOptions(
            {{BCClientLoginKey, devserver::SampleLogin}, {BCClientPasswordKey, Password}},
            [&](bool success, core::ErrorPtr) { done = true, granted = success; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_TRUE(granted && BCUser::currentUser());
    }
    void openList() {
        list = BCListCommentsViewController::initWithArticle(article, instance);
        list->setTitle("Commentaires");
        open(list, {.navigation = true});
        // The bar as the kit's wrappers show it.
        auto bar = navigationController()->navigationBar();
        bar->setBarTintColor(bc_backgroundColor());
        bar->setTintColor(gfx::Color::white());
        bar->setTitleTextAttributes(
            core::Dictionary{{"NSFont", core::Value("MuseoSans-500 17")}, {"NSColor", core::Value("#FFFFFF")}});
    }
    // The screen `name` as its scenario makes it, on the article with many
    // comments of the first instance this server lists (its pictures from
    // this server too); answers it once its view is loaded.
    template <typename Screen>
    core::Ref<Screen> openFromScenario(std::string_view name, std::string_view state) {
        server.answer("/actu/mobile/arbo/", newstest::json(newstest::oneInstanceAnswer("www")));
        if (!openScenario(name, state, server.baseURL())) return nullptr;
        return loadedScenarioScreen<Screen>();
    }
    static gfx::ImagePtr placeholder() { return BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png"); }
    // The view of the row's author's picture, when the row is on screen.
    ui::ImageView* authorPicture(long row) {
        auto cell = list->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row));
        std::function<ui::ImageView*(ui::View&)> find = [&](ui::View& view) -> ui::ImageView* {
            // The author's picture (the cell's own standard image view has no size).
            auto* image = dynamic_cast<ui::ImageView*>(&view);
            if (image && image->frame().size.width == 40) return image;
            for (const auto& sub : view.subviews())
                if (auto* found = find(*sub)) return found;
            return nullptr;
        };
        return cell ? find(*cell) : nullptr;
    }
    // The picture of the row's author is shown (not the placeholder).
    bool pictureShown(long row) {
        auto* image = authorPicture(row);
        return image && image->image() && image->image() != placeholder();
    }
    bool listed(long rowCount) {
        return runUntil(
            [&] {
                return !list->commentsRemoteArrayController()->isSyncing() &&
                       list->tableView()->numberOfRowsInSection(0) == rowCount;
            },
            20);
    }
    std::size_t requests(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : server.requests()) n += request.path == path;
        return n;
    }
    // The comments shown, in row order; each must show once.
    std::vector<std::string> shownComments() {
        std::vector<std::string> texts;
        for (const auto& value : list->commentsRemoteArrayController()->arrangedObjects())
            if (auto comment = value.objectAs<BCComment>()) texts.push_back(comment->content());
        return texts;
    }
    bool moreCellShown() {
        auto section = list->sectionDescription();
        return section && section->extraCells().size() == 1 && section->extraCells()[0] == list->moreArticlesCell();
    }
    core::Ref<BCPostCommentViewController> pushPost() {
        auto post = BCPostCommentViewController::initWithArticle(article, instance, BCUser::currentUser());
        EXPECT_TRUE(post);
        navigationController()->pushViewController(post, false);
        host().finishAnimations();
        host().layout();
        return post;
    }
    bool type(BCPostCommentViewController& post, const std::string& text) {
        if (!post.contentTextView()->isFirstResponder() && !host().tap(*post.contentTextView())) return false;
        bool typed = host().typeText(text);
        host().finishAnimations();
        return typed;
    }

    testsupport::FixtureServer server{KESTREL_DEVSERVER_DATA};
    core::Ref<BCInstance> instance;
    core::Ref<BCArticle> article;
    core::Ref<BCListCommentsViewController> list;
};

TEST_F(BCCommentsTest, CommentsComeInPagesOfFifteenUntilAllFortyThenTheMoreCellGoes) {
    list = openFromScenario<BCListCommentsViewController>("BCListCommentsViewController", "data");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->article()->identifier(), core::Value(devserver::ManyCommentsArticle));
    ASSERT_TRUE(listed(16)) << "15 comments and the more cell";
    host().finishAnimations();
    EXPECT_EQ(list->state(), ui::ContentStateData);
    EXPECT_TRUE(moreCellShown());
    // The second comment is the sample reader's, with her picture.
    EXPECT_TRUE(runUntil([&] { return pictureShown(1); }));
    EXPECT_TRUE(matchesGolden("data"));
    keepSnapshot("data");

    // The more cell follows the 15, then the 30 comments; the third page is short.
    for (long moreRow : {15L, 30L}) {
        ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, moreRow)));
        ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, moreRow)));
        ASSERT_TRUE(listed(moreRow == 15 ? 31 : 40));
    }
    EXPECT_TRUE(list->commentsRemoteArrayController()->hasRetrievedAll());
    EXPECT_FALSE(moreCellShown());
    auto texts = shownComments();
    EXPECT_EQ(texts.size(), 40u);
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 40u) << "each comment once";
    EXPECT_EQ(requests("/diz/api/get"), 3u);

    // A comment row does nothing when tapped: no selection, no highlight.
    auto row = ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, 2));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, 2)));
    host().finishAnimations();
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
    EXPECT_EQ(list->commentsRemoteArrayController()->selectionIndexes().size(), 0u);
    EXPECT_EQ(requests("/diz/api/get"), 3u);
}

// One author in five has a picture. As the rows are reused down the list
// of 40 and back up, each row shows its own author's picture, or the
// placeholder for an author without one: never the empty circle a row
// reused from an author with a picture was left with.
TEST_F(BCCommentsTest, AnAuthorWithoutPictureShowsThePlaceholderAlsoInAReusedRow) {
    list = openFromScenario<BCListCommentsViewController>("BCListCommentsViewController", "data");
    ASSERT_TRUE(list);
    ASSERT_TRUE(listed(16));
    for (long moreRow : {15L, 30L}) {
        ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, moreRow)));
        ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, moreRow)));
        ASSERT_TRUE(listed(moreRow == 15 ? 31 : 40));
    }
    int withPicture = 0, without = 0;
    auto expectEachRowsOwnPicture = [&](long stop) {
        ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, stop)));
        host().finishAnimations();
        const auto& comments = list->commentsRemoteArrayController()->arrangedObjects();
        for (const auto& path : list->tableView()->indexPathsForVisibleRows()) {
            auto comment = comments.at(static_cast<std::size_t>(path.row)).objectAs<BCComment>();
            ASSERT_TRUE(comment);
            auto* picture = authorPicture(path.row);
            ASSERT_TRUE(picture) << "row " << path.row;
            if (comment->media100x177URL()) {
                ++withPicture;
                EXPECT_TRUE(runUntil([&] { return pictureShown(path.row); }))
                    << "row " << path.row << " (" << comment->login() << ") shows no picture of its own";
            } else {
                ++without;
                EXPECT_EQ(picture->image(), placeholder())
                    << "row " << path.row << " (" << comment->login() << ") after scrolling to " << stop;
            }
        }
    };
    for (long stop : {8L, 16L, 24L, 32L, 39L, 30L, 20L, 10L, 0L}) expectEachRowsOwnPicture(stop);
    EXPECT_GT(withPicture, 5);
    EXPECT_GT(without, 20);
}

TEST_F(BCCommentsTest, APostedCommentListsOnceAtTheTopWhenTheListShowsAgain) {
    signIn();
    openList();
    ASSERT_TRUE(listed(16));
    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, 15)));
    ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, 15)));
    ASSERT_TRUE(listed(31));

    auto post = pushPost();
    ASSERT_TRUE(post->isViewLoaded());
    EXPECT_FALSE(post->sendButton()->isEnabled()) << "nothing to send yet";
    ASSERT_TRUE(type(*post, "Super article, merci !"));
    EXPECT_TRUE(post->placeholderLabel()->isHidden());
    EXPECT_TRUE(post->sendButton()->isEnabled());

    ASSERT_TRUE(ui::testing::tapBarButtonItem(host(), *post->sendButton()));
    EXPECT_TRUE(post->isPosting());
    EXPECT_FALSE(post->contentTextView()->isEditable());
    EXPECT_NE(navigationController()->topViewController()->navigationItem()->rightBarButtonItem(), post->sendButton())
        << "the send button is off the bar while the post runs";
    ASSERT_TRUE(runUntil([&] { return !post->isPosting(); }));
    EXPECT_EQ(post->contentTextView()->text(), "");
    EXPECT_TRUE(post->errorLabel()->isHidden());
    EXPECT_EQ(requests("/diz/api/post/"), 1u);

    // Posted, the composer closes by itself: back to the list, twice over,
    // the first page afresh, the new comment first, and no comment twice. A
    // second comment carries what a JSON answer must escape: it lists as
    // written.
    const std::string quoted = "Un \"vrai\" \\ festival\nA bientot";
    for (int round = 0; round < 2; ++round) {
        host().finishAnimations();
        ASSERT_TRUE(runUntil([&] { return navigationController()->topViewController() == list.get(); }))
            << "the composer stayed after its comment was posted";
        ASSERT_TRUE(listed(16));
        auto texts = shownComments();
        ASSERT_EQ(texts.size(), 15u);
        EXPECT_EQ(texts.front(), round == 0 ? "Super article, merci !" : quoted);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Super article, merci !"), 1);
        EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), texts.size());
        EXPECT_TRUE(moreCellShown());
        if (round == 0) {
            auto again = pushPost();
            ASSERT_TRUE(type(*again, quoted));
            ASSERT_TRUE(ui::testing::tapBarButtonItem(host(), *again->sendButton()));
            ASSERT_TRUE(runUntil([&] { return !again->isPosting(); }));
            EXPECT_TRUE(again->errorLabel()->isHidden());
        }
    }
    EXPECT_EQ(shownComments()[1], "Super article, merci !");
    // The more cell goes on from the first page: 42 comments in all.
    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, 15)));
    ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, 15)));
    ASSERT_TRUE(listed(31));
    auto texts = shownComments();
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 30u);
}

// The form as its scenario shows it, over the article's comment list with
// the sample reader signed in: the keyboard up in the field at once, the
// reader's name and picture, a line typed (the send button on), the content
// inset by the keyboard's height.
TEST_F(BCCommentsTest, TheFormTakesTheKeyboardAtOnceAndSendsATypedText) {
    auto post = openFromScenario<BCPostCommentViewController>("BCPostCommentViewController", "keyboard");
    ASSERT_TRUE(post);
    ASSERT_TRUE(runUntilScenarioReady(20));
    host().finishAnimations();
    host().layout();
    EXPECT_TRUE(post->contentTextView()->isFirstResponder()) << "the field has the keyboard on arrival";
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(post->titleLabel()->text(), "Lea Martin");
    // "Envoyer" in the kit's face, as the screen's texts.
    auto send = std::dynamic_pointer_cast<ui::Button>(post->sendButton()->view());
    ASSERT_TRUE(send);
    EXPECT_EQ(send->font()->fontName(), bc_mediumFontWith(17)->fontName());
    EXPECT_EQ(post->contentTextView()->text(), "Super article, merci !");
    EXPECT_TRUE(post->placeholderLabel()->isHidden());
    EXPECT_TRUE(post->sendButton()->isEnabled());
    // The keyboard is up: the content is inset by its height.
    EXPECT_EQ(post->scrollView()->contentInset().bottom, 216);
    // The reader's picture, in its circle.
    EXPECT_TRUE(runUntil([&] { return post->remoteImageController()->imageView()->image() != placeholder(); }));
    EXPECT_TRUE(matchesGolden("keyboard"));
    keepSnapshot("keyboard");
}

// Nobody signed in: the compose button opens the login over the list; a
// login cancelled there (after the more cell and a scroll to the end)
// brings the list back as the reader left it: the comments loaded, the
// place in them, the rows on screen (never a blank table).
TEST_F(BCCommentsTest, AListShowsAgainAsTheReaderLeftItAfterALoginCancelledFromIt) {
    auto wrapper = BCBrivoListCommentsViewController::initWithArticle(article, instance);
    open(wrapper, {.navigation = true});
    list = wrapper->listCommentsViewController();
    ASSERT_TRUE(list);
    ASSERT_TRUE(listed(16));
    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, 15)));
    ASSERT_TRUE(ui::testing::selectRow(host(), *list->tableView(), ui::IndexPath(0, 15)));
    ASSERT_TRUE(listed(31));
    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), *list->tableView(), ui::IndexPath(0, 24)));
    host().finishAnimations();
    auto& table = *list->tableView();
    const double place = table.contentOffset().y;
    ASSERT_GT(place, 0);
    const auto before = shownComments();

    auto compose = std::dynamic_pointer_cast<ui::BarButtonItem>(wrapper->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(compose);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        server.clearRequests();
        ASSERT_TRUE(ui::testing::tapBarButtonItem(host(), *compose));
        host().finishAnimations();
        auto* login = dynamic_cast<BCBrivoLoginViewController*>(wrapper->presentedViewController());
        ASSERT_TRUE(login);
        ASSERT_TRUE(host().tap(*login->loginViewController()->cancelButton()));
        host().finishAnimations();
        ASSERT_EQ(wrapper->presentedViewController(), nullptr);
        // The list is asked again, and keeps what it held.
        ASSERT_TRUE(runUntil([&] { return requests("/diz/api/get") >= 1; }));
        ASSERT_TRUE(listed(31)) << "the comments loaded stay";
        host().finishAnimations();
        host().layout();
        EXPECT_EQ(shownComments(), before);
        EXPECT_EQ(table.contentOffset().y, place) << "the reader's place stays";
        EXPECT_TRUE(moreCellShown());
        EXPECT_FALSE(table.visibleCells().empty()) << "a blank table until dragged";
    }
    keepSnapshot("BCListCommentsViewController", "after-login-cancelled");

    // The more cell goes on from there.
    ASSERT_TRUE(ui::testing::scrollTableToRow(host(), table, ui::IndexPath(0, 30)));
    ASSERT_TRUE(ui::testing::selectRow(host(), table, ui::IndexPath(0, 30)));
    ASSERT_TRUE(listed(40));
}

TEST_F(BCCommentsTest, ABlankCommentIsNeverSent) {
    signIn();
    openList();
    ASSERT_TRUE(listed(16));
    auto post = pushPost();
    EXPECT_FALSE(post->sendButton()->isEnabled());
    ASSERT_TRUE(type(*post, "  \n  "));
    EXPECT_FALSE(post->sendButton()->isEnabled()) << "white space only";
    EXPECT_FALSE(ui::testing::tapBarButtonItem(host(), *post->sendButton()) && post->isPosting());
    post->postComment(nullptr);
    EXPECT_FALSE(post->isPosting());
    testsupport::drainMainLoop();
    EXPECT_EQ(requests("/diz/api/post/"), 0u);
    ASSERT_TRUE(type(*post, "x"));
    EXPECT_TRUE(post->sendButton()->isEnabled());

    // An article of no instance has nowhere to be commented on: no screen.
    auto orphan = std::dynamic_pointer_cast<BCArticle>(newstest::newsContext()->insertNewObject("Article"));
    orphan->setValueForKey(core::Value(7), "identifier");
    EXPECT_FALSE(BCPostCommentViewController::initWithArticle(orphan, instance, BCUser::currentUser()));
}

TEST_F(BCCommentsTest, ARefusedPostKeepsTheTextAndShowsTheError) {
    // No reader signed in: the service refuses the post.
    openList();
    ASSERT_TRUE(listed(16));
    auto reader = std::dynamic_pointer_cast<BCUser>(newstest::newsContext()->insertNewObject("User"));
    reader->setValueForKey(core::Value("lea"), "login");
    auto post = BCPostCommentViewController::initWithArticle(article, instance, reader);
    navigationController()->pushViewController(post, false);
    host().finishAnimations();
    ASSERT_TRUE(type(*post, "Bonjour"));
    ASSERT_TRUE(ui::testing::tapBarButtonItem(host(), *post->sendButton()));
    ASSERT_TRUE(runUntil([&] { return !post->isPosting(); }));
    EXPECT_EQ(post->contentTextView()->text(), "Bonjour");
    EXPECT_FALSE(post->errorLabel()->isHidden());
    EXPECT_EQ(post->errorLabel()->text(), "Une erreur est survenue lors de l'envoi du commentaire");
    EXPECT_TRUE(post->contentTextView()->isEditable());
    EXPECT_EQ(navigationController()->topViewController()->navigationItem()->rightBarButtonItem(), post->sendButton());
    bool hud = false;
    for (const auto& sub : navigationController()->view()->subviews())
        if (auto* shown = dynamic_cast<ui::ProgressHUD*>(sub.get()))
            hud = hud || shown->detailsLabelText() == "Non connecté";
    EXPECT_TRUE(hud);
    EXPECT_TRUE(post->sendButton()->isEnabled()) << "a further attempt is possible";
}

TEST_F(BCCommentsTest, AnArticleWithoutCommentsShowsTheEmptyText) {
    server.answer("/diz/api/get", newstest::json(newstest::dataAnswer({}, "comments")));
    openList();
    ASSERT_TRUE(runUntil([&] { return list->state() == ui::ContentStateError; }));
    host().finishAnimations();
    EXPECT_EQ(list->errorLabel()->text(), "Aucun commentaire");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0) << "no more cell";
}

TEST(BCCommentRowHeight, FollowsTheTextAndTheMoreCellIsFixed) {
    EXPECT_EQ(BCCommentArrayControllerSectionDescription::heightForText("", 375), 71.0);
    double one = BCCommentArrayControllerSectionDescription::heightForText("Court.", 375);
    double many = BCCommentArrayControllerSectionDescription::heightForText(std::string(400, 'a') + " b c d e", 320);
    EXPECT_GT(one, 71.0);
    EXPECT_GT(many, one);
    auto section = BCCommentArrayControllerSectionDescription::make(std::make_shared<HSArrayController>());
    EXPECT_EQ(section->heightForRowAtIndex(0), 151.0);
}

}  // namespace
