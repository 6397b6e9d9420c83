// The news model's derived values: image URLs, media hosts, the instance's
// host URLs (with the configured scheme and port), the active thema, the
// user's own instance and thema, and the display texts.
#include <gtest/gtest.h>

#include "news/services/model/BCArticle.h"
#include "news/services/model/BCComment.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCThema.h"
#include "news/services/model/BCUser.h"
#include "platform/core/formats/DateFormatter.h"
#include "tests/news/services/NewsTestSupport.h"

namespace {

// Records each key path it is notified about, in order, so a test can check which derived keys
// fired and how many times.
class Observer : public core::Object {
    CORE_OBJECT(Observer)
public:
    std::vector<std::string> keys;
    void observeValueForKeyPath(std::string_view keyPath, core::Object&, const core::Change&,
                                core::ObservationContext) override {
        keys.emplace_back(keyPath);
    }
};
CORE_DEFINE_CLASS(Observer, core::Object)

template <class T>
core::Ref<T> insert(const std::string& entity, const core::Dictionary& values) {
    auto object = newstest::newsContext()->insertNewObject(entity);
    for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
    return std::dynamic_pointer_cast<T>(object);
}

// Turns an optional URL into text, with "(none)" when it is absent, so a failed comparison prints
// something readable.
std::string text(const std::optional<core::URL>& url) { return url ? url->absoluteString() : "(none)"; }

// The sized images follow the screen's scale; each test starts at 1.
class NewsModel : public ::testing::Test {
protected:
    // Resetting in the destructor means the reset also happens when an assertion ends the test
    // early.
    ~NewsModel() override { BCMediaURL::setScreenScale(1.0); }
};

TEST_F(NewsModel, ArticleImagesOnTheMediaHostAtTheScreensScale) {
    // At scale 2 each width doubles: 100 becomes 200, 160 becomes 320, 768 becomes 1536 and 320
    // becomes 640. A ratio of 1 prints as "ajust", and fingerprint 7 adds "-f7".
    BCMediaURL::setScreenScale(2.0);
    auto article = insert<BCArticle>("Article", {{"identifier", 1}, {"mediaIdentifier", 42}, {"mediaFingerprint", 7}});
    ASSERT_TRUE(article);
    EXPECT_EQ(text(article->mediaURL()), "http://media.brivo.test/article-42-ratio2_800-f7/media.jpg");
    EXPECT_EQ(text(article->media100x177URL()), "http://media.brivo.test/article-42-ratio177_200-f7/media.jpg");
    EXPECT_EQ(text(article->media160x1URL()), "http://media.brivo.test/article-42-ajust_320-f7/media.jpg");
    EXPECT_EQ(text(article->media768x139URL()), "http://media.brivo.test/article-42-ratio128_1536-f7/media.jpg");
    EXPECT_EQ(text(article->media320x276URL()), "http://media.brivo.test/article-42-ratio265_640-f7/media.jpg");

    // Its instance's media host wins over the setting.
    auto instance =
        insert<BCInstance>("Instance", {{"identifier", 3}, {"mediaSubDomain", "m"}, {"mediaDomain", "example.org"}});
    auto thema = insert<BCThema>("Thema", {{"identifier", "t"}, {"instance", core::Value(instance)}});
    auto other =
        insert<BCArticle>("Article", {{"identifier", 2}, {"mediaIdentifier", 0}, {"thema", core::Value(thema)}});
    EXPECT_TRUE(other->hasMediaURL());
    EXPECT_EQ(text(other->mediaURL()), "http://m.example.org/article-0-ratio2_800/media.jpg");

    auto none = insert<BCArticle>("Article", {{"identifier", 4}});
    EXPECT_FALSE(none->hasMediaURL());
    EXPECT_FALSE(none->mediaURL());

    // A comment uses its article's host and the article image type.
    auto comment =
        insert<BCComment>("Comment", {{"identifier", "c"}, {"mediaIdentifier", 8}, {"article", core::Value(other)}});
    EXPECT_EQ(text(comment->media100x177URL()), "http://m.example.org/article-8-ratio177_200/media.jpg");
}

TEST_F(NewsModel, DossierAndUserImages) {
    BCMediaURL::setScreenScale(2.0);
    // With an empty mediaType, mediaURL still falls back to the "world" type.
    auto untyped = insert<BCDossier>(
        "Dossier", {{"identifier", "1"}, {"mediaType", ""}, {"mediaIdentifier", 9}, {"mediaFingerprint", 3}});
    EXPECT_EQ(text(untyped->mediaURL()), "http://media.brivo.test/world-9-ratio2_800-f3/media.jpg");
    EXPECT_FALSE(untyped->media320x213URL());  // the sized images take the type as stored
    EXPECT_TRUE(untyped->hasMediaURL());
    auto world = insert<BCDossier>(
        "Dossier", {{"identifier", "2"}, {"mediaType", "world"}, {"mediaIdentifier", 9}, {"mediaFingerprint", 3}});
    // media152x177URL has no ratio value, so it prints "ratio_" followed by the width, 152 times
    // 2, which is 304.
    EXPECT_EQ(text(world->media152x177URL()), "http://media.brivo.test/world-9-ratio_304-f3/media.jpg");
    // For a dossier, hasMediaURL needs a nonzero identifier and a fingerprint, although mediaURL
    // is built without a fingerprint, as the lone dossier in the next test shows.
    EXPECT_FALSE(insert<BCDossier>("Dossier", {{"identifier", "3"}, {"mediaIdentifier", 0}, {"mediaFingerprint", 3}})
                     ->hasMediaURL());
    EXPECT_FALSE(insert<BCDossier>("Dossier", {{"identifier", "4"}, {"mediaIdentifier", 9}})->hasMediaURL());
    // Server text never shapes the path beyond its own segment.
    EXPECT_FALSE(insert<BCDossier>("Dossier", {{"identifier", "5"}, {"mediaType", "../x"}, {"mediaIdentifier", 9}})
                     ->media320x213URL());

    // A user's image uses the "membre" type and an "ajust" fit.
    auto user = insert<BCUser>("User", {{"identifier", 1}, {"mediaIdentifier", 5}});
    EXPECT_EQ(text(user->mediaURL()), "http://media.brivo.test/membre-5-ajust_140/media.jpg");
}

TEST_F(NewsModel, ADossiersMediaHostComesFromItsThemaThenFromOneOfItsArticles) {
    auto instance =
        insert<BCInstance>("Instance", {{"identifier", 3}, {"mediaSubDomain", "m"}, {"mediaDomain", "example.org"}});
    auto thema = insert<BCThema>("Thema", {{"identifier", "t"}, {"instance", core::Value(instance)}});
    auto dossier = insert<BCDossier>("Dossier", {{"identifier", "1"}, {"mediaIdentifier", 9}, {"mediaFingerprint", 1}});
    insert<BCArticle>("Article", {{"identifier", 1}, {"thema", core::Value(thema)}, {"dossier", core::Value(dossier)}});
    // The dossier has no thema of its own, so its host comes from its article's thema's instance.
    EXPECT_EQ(text(dossier->mediaURL()), "http://m.example.org/world-9-ratio2_800-f1/media.jpg");
    auto alone = insert<BCDossier>("Dossier", {{"identifier", "2"}, {"mediaIdentifier", 9}});
    // With no linked host, the dossier falls back to the configured media host.
    EXPECT_EQ(text(alone->hostURL()), "http://media.brivo.test");
    alone->setHostURL(core::URL::parse("http://other.test/"));
    // An explicitly set host overrides that fallback. Its trailing slash gives no doubled
    // separator in the path.
    EXPECT_EQ(text(alone->mediaURL()), "http://other.test/world-9-ratio2_800/media.jpg");
}

TEST_F(NewsModel, MediaURLRules) {
    auto base = core::URL::parse("http://h.test/images/");
    // Every URL here has type "t", media identifier 3 and the base "images/" path, so only the
    // ratio, width and fingerprint vary.
    auto url = [&](core::Value ratio, double width, core::Value fingerprint = core::Value()) {
        return text(BCMediaURL::URLWithMediaType(core::Value("t"), core::Value(3), fingerprint, width, ratio, base));
    };
    // The width 320.9 is cut to 320, not rounded.
    EXPECT_EQ(url(core::Value(213), 320.9), "http://h.test/images/t-3-ratio213_320/media.jpg");
    // Only a ratio of 1 becomes "ajust", so a ratio of 0 still prints "ratio0".
    EXPECT_EQ(url(core::Value(0), 10), "http://h.test/images/t-3-ratio0_10/media.jpg");
    // A null ratio leaves the ratio part empty, and fingerprint 2 adds "-f2".
    EXPECT_EQ(url(core::Value(), 10, core::Value(2)), "http://h.test/images/t-3-ratio_10-f2/media.jpg");
    EXPECT_EQ(url(core::Value(1), 10), "http://h.test/images/t-3-ajust_10/media.jpg");
    // A missing type, or a missing identifier, gives no URL.
    EXPECT_FALSE(BCMediaURL::URLWithMediaType(core::Value(), core::Value(3), core::Value(), 1, core::Value(1), base));
    EXPECT_FALSE(BCMediaURL::URLWithMediaType(core::Value("t"), core::Value(), core::Value(), 1, core::Value(1), base));
}

TEST_F(NewsModel, DerivedValuesTellTheirObservers) {
    auto dossier = insert<BCDossier>("Dossier", {{"identifier", "1"}, {"mediaIdentifier", 9}});
    auto observer = std::make_shared<Observer>();
    for (const char* key : {"mediaURL", "media320x213URL", "media152x177URL", "media768x139URL"})
        dossier->addObserver(*observer, key);
    dossier->setValueForKey(core::Value("world"), "mediaType");
    // Changing mediaType notifies the three keys built from the type, and not media768x139URL.
    EXPECT_EQ(observer->keys, (std::vector<std::string>{"mediaURL", "media320x213URL", "media152x177URL"}));
    for (const char* key : {"mediaURL", "media320x213URL", "media152x177URL", "media768x139URL"})
        dossier->removeObserver(*observer, key);

    auto user = insert<BCUser>("User", {{"identifier", 1}});
    observer->keys.clear();
    user->addObserver(*observer, "nameDescription");
    user->setValueForKey(core::Value("Lea"), "firstName");
    user->setValueForKey(core::Value("lea"), "login");
    // Of the two changes, only one is reported for nameDescription.
    EXPECT_EQ(observer->keys, (std::vector<std::string>{"nameDescription"}));
    user->removeObserver(*observer, "nameDescription");

    auto instance = insert<BCInstance>("Instance", {{"identifier", 1}});
    observer->keys.clear();
    instance->addObserver(*observer, "systemAmbientColor");
    instance->setValueForKey(core::Value("#27327e"), "ambientColor");
    // Setting ambientColor notifies the derived systemAmbientColor.
    EXPECT_EQ(observer->keys, (std::vector<std::string>{"systemAmbientColor"}));
    instance->removeObserver(*observer, "systemAmbientColor");
}

TEST_F(NewsModel, TheActiveThemaIsTheFirstByOrderThenName) {
    auto instance = insert<BCInstance>("Instance", {{"identifier", 1}});
    EXPECT_FALSE(instance->activeThema());
    // Orders 2, 1 and 1 with names b, z and a: the lowest order leaves z and a, and name then
    // picks a, which is identifier 3.
    for (auto [id, order, name] : {std::tuple{"1", 2, "b"}, std::tuple{"2", 1, "z"}, std::tuple{"3", 1, "a"}}) {
        insert<BCThema>("Thema",
                        {{"identifier", id}, {"order", order}, {"name", name}, {"instance", core::Value(instance)}});
    }
    EXPECT_EQ(instance->activeThema()->identifier(), "3");
    auto chosen = std::dynamic_pointer_cast<BCThema>(instance->themaSet().front());
    instance->setActiveThema(chosen);
    EXPECT_EQ(instance->activeThema(), chosen);
    // Setting null clears the explicit choice, and the default comes back.
    instance->setActiveThema(nullptr);
    EXPECT_EQ(instance->activeThema()->identifier(), "3");
    // The description ends with the instance's name, which is empty here.
    EXPECT_EQ(instance->activeThema()->description(), "BCThema (3) a for instance ");
}

TEST_F(NewsModel, InstanceHostsKeepTheConfiguredSchemeAndPort) {
    auto instance = insert<BCInstance>(
        "Instance", {{"identifier", 1}, {"subDomain", "www"}, {"mediaSubDomain", "m"}, {"mediaDomain", "news.test"}});
    // With no domain stored, there is no host URL.
    EXPECT_FALSE(instance->hasHostURL());
    EXPECT_FALSE(instance->hostURL());
    instance->setValueForKey(core::Value("news.test"), "domain");  // nothing was cached
    EXPECT_EQ(text(instance->hostURL()), "http://www.news.test");
    EXPECT_EQ(text(instance->mediaHostURL()), "http://m.news.test");

    // In the "Secure" environment both hosts get https and port 8443.
    newstest::ScopedEnvironment secure("Secure");
    auto other = insert<BCInstance>("Instance", {{"identifier", 2},
                                                 {"subDomain", "www"},
                                                 {"domain", "news.test"},
                                                 {"mediaSubDomain", "m"},
                                                 {"mediaDomain", "news.test"}});
    EXPECT_EQ(text(other->hostURL()), "https://www.news.test:8443");
    EXPECT_EQ(text(other->mediaHostURL()), "https://m.news.test:8443");
    // Server parts that are no host name give no host.
    auto odd =
        insert<BCInstance>("Instance", {{"identifier", 3}, {"subDomain", "evil.test/x?"}, {"domain", "news.test"}});
    EXPECT_FALSE(odd->hostURL());

    // The user's own instance is made of the configured hosts, scheme and port included.
    auto own = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newstest::newsContext());
    EXPECT_EQ(own->subDomain(), "www");
    EXPECT_EQ(own->domain(), "brivo.test");
    EXPECT_EQ(text(own->hostURL()), "https://www.brivo.test:8443");
    EXPECT_EQ(text(own->mediaHostURL()), "https://m.brivo.test:8443");
}

TEST_F(NewsModel, TheUsersOwnInstanceAndThemaAreMadeOnceAndSaved) {
    auto context = newstest::newsContext();
    auto thema = BCThema::getOrCreateUserThemaWithManagedObjectContext(context);
    ASSERT_TRUE(thema);
    // The first call creates the thema and saves it, which leaves the context with no pending
    // changes.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(thema->identifier(), "diz.tenvora.BCThemaMyThemaIdentifier");
    EXPECT_EQ(thema->name(), "Mon flux d'actus");
    auto instance = thema->instance();
    ASSERT_TRUE(instance);
    // The user's instance has identifier -1, a fixed name and a fixed colour, and the created
    // thema is its active one.
    EXPECT_EQ(instance->identifier(), core::Value(-1));
    EXPECT_EQ(instance->name(), "Mon Flux");
    EXPECT_EQ(instance->description(), "BCInstance Mon Flux");
    EXPECT_EQ(instance->ambientColor(), "#D30F26");
    EXPECT_EQ(text(instance->hostURL()), "http://www.brivo.test");
    EXPECT_EQ(instance->activeThema(), thema);

    // A second call returns the same thema, and exactly one instance and one thema are stored.
    EXPECT_EQ(BCThema::getOrCreateUserThemaWithManagedObjectContext(context), thema);
    EXPECT_EQ(newstest::fetch("Instance").size(), 1u);
    EXPECT_EQ(newstest::fetch("Thema").size(), 1u);

    // Its style sheet is another stored instance's; an ordinary one has its own or none.
    auto site = insert<BCInstance>("Instance", {{"identifier", 4}, {"cssURLString", "http://www.brivo.test/a.css"}});
    EXPECT_TRUE(instance->hasCssURL());
    EXPECT_EQ(text(instance->cssURL()), "http://www.brivo.test/a.css");
    auto plain = insert<BCInstance>("Instance", {{"identifier", 5}});
    EXPECT_FALSE(plain->hasCssURL());
}

TEST_F(NewsModel, WithoutHostSettingsTheUsersInstanceHasNoHosts) {
    // In the "Bare" environment there are no host settings, so the user's instance has no
    // subdomain and no host, and an article with no host of its own gets no media URL.
    newstest::ScopedEnvironment bare("Bare");
    auto instance = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(newstest::newsContext());
    EXPECT_TRUE(instance->valueForKey("subDomain").isNil());
    EXPECT_FALSE(instance->hasHostURL());
    auto article = insert<BCArticle>("Article", {{"identifier", 1}, {"mediaIdentifier", 2}});
    EXPECT_FALSE(article->mediaURL());
}

TEST_F(NewsModel, DisplayTexts) {
    // nameDescription uses first and last name, then the last name alone, then the email, then
    // "Mon profil".
    auto user = insert<BCUser>("User", {{"identifier", 1}, {"lastName", "Martin"}});
    EXPECT_EQ(user->nameDescription(), "Martin");
    user->setValueForKey(core::Value("Lea"), "firstName");
    EXPECT_EQ(user->nameDescription(), "Lea Martin");
    auto anonymous = insert<BCUser>("User", {{"identifier", 2}, {"email", "a@b.test"}});
    EXPECT_EQ(anonymous->nameDescription(), "a@b.test");
    EXPECT_EQ(insert<BCUser>("User", {{"identifier", 3}})->nameDescription(), "Mon profil");

    // With no subscription date, the text is empty.
    EXPECT_EQ(user->localizedMemberSince(), "");
    core::Date date = *core::DateFormatter("yyyy-MM-dd HH:mm:ss").date("2013-09-15 08:00:00");
    user->setValueForKey(core::Value(date), "subscriptionDate");
    // The date is formatted with the membership formatter after the fixed prefix.
    EXPECT_EQ(user->localizedMemberSince(), "Membre depuis " + BCUser::membershipDateFormatter().string(date));

    auto article =
        insert<BCArticle>("Article", {{"identifier", 1}, {"shareCount", 0}, {"linkURLString", "http://l.test/a"}});
    // A share count of zero, or a null one, both give an empty text. A count of 3 gives "3".
    EXPECT_EQ(article->shareCountDescription(), "");
    article->setValueForKey(core::Value(), "shareCount");
    EXPECT_EQ(article->shareCountDescription(), "");
    article->setValueForKey(core::Value(3), "shareCount");
    EXPECT_EQ(article->shareCountDescription(), "3");
    EXPECT_EQ(text(article->shareURL()), "http://l.test/a");
    // A tinyURLString, once set, takes precedence over linkURLString for sharing.
    article->setValueForKey(core::Value("http://t.test/1"), "tinyURLString");
    EXPECT_EQ(text(article->shareURL()), "http://t.test/1");
}

TEST_F(NewsModel, TheCurrentUserIsNoneWithoutANewsAccount) {
    // A stored user does not become the current user when there is no news account.
    insert<BCUser>("User", {{"identifier", 42}});
    EXPECT_FALSE(BCUser::currentUser());
}

}  // namespace
