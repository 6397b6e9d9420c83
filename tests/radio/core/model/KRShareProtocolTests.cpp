// The share texts of tracks, shows and podcasts, with the short text held to
// its limit on whole characters; the plain menu items; and the news store
// kept apart from the radio store.
#include <gtest/gtest.h>

#include <filesystem>

#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCThema.h"
#include "platform/core/files/Paths.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRMenuItemThemaObject.h"
#include "radio/core/model/KRPodcast.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShareProtocol.h"
#include "radio/core/model/KRShow.h"
#include "radio/core/model/KRTrack.h"
#include "tests/radio/core/RadioTestSupport.h"

namespace {

// Concatenates piece the given number of times; zero gives an empty string.
std::string repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(ShareTexts, TrackTextsNameTheRadioHeldOrTheStation) {
    auto track = radiotest::insert(
        "Track", {{"identifier", 1}, {"artist", "A"}, {"title", "T"}, {"coverURLString", "http://c.test/1.jpg"}});
    // A null radio stands for the station, named Kestrel Radio in the texts.
    auto share = KRShareProtocol::forObject(track, nullptr);
    ASSERT_TRUE(share);
    // The full text is prefix, a space, artist, " - ", title, " sur " and the radio name; the
    // prefix here ends in a space, hence the two spaces after playing.
    EXPECT_EQ(share->facebookText(), "#now playing  A - T sur Kestrel Radio");
    EXPECT_EQ(share->twitterText(), share->facebookText());
    EXPECT_EQ(share->shareItemTitle(), "T");
    EXPECT_EQ(share->shareItemDescription(), "A");
    EXPECT_EQ(share->shareTitle(), "PARTAGER CE TITRE");
    EXPECT_EQ(share->shareImageURL()->absoluteString(), "http://c.test/1.jpg");

    // A radio given names itself, its title read when the text is made;
    // one without a title: the station.
    auto radio = std::dynamic_pointer_cast<KRRadio>(radiotest::insert("Radio", {{"identifier", 3}}));
    auto named = KRShareProtocol::forObject(track, radio);
    EXPECT_EQ(named->facebookText(), "#now playing  A - T sur Kestrel Radio");
    radio->setTitle("R");
    EXPECT_EQ(named->facebookText(), "#now playing  A - T sur R");

    // With an empty artist the separator stays: the prefix, two spaces, then "- T".
    EXPECT_EQ(KRShareProtocol::fullText("#now playing ", "", "T", "R", std::nullopt), "#now playing  - T sur R");
    // A link is appended in parentheses after the radio name.
    EXPECT_EQ(KRShareProtocol::fullText("#now playing ", "A", "T", "R", std::string("http://s.test/app")),
              "#now playing  A - T sur R (http://s.test/app)");
    // A radio is not a kind of object that can be shared, so no share object is made.
    EXPECT_FALSE(KRShareProtocol::forObject(radio, radio));
}

TEST(ShareTexts, ShowAndPodcastTexts) {
    auto show = radiotest::insert("Show", {{"identifier", 1}, {"name", "Matin"}, {"showDescription", "Le reveil"}});
    auto share = KRShareProtocol::forObject(show, nullptr);
    EXPECT_EQ(share->facebookText(), "#now listening  Matin - Le reveil sur Kestrel Radio");
    // The twitter text has one space after the prefix where the full text has two.
    EXPECT_EQ(share->twitterText(), "#now listening Matin - Le reveil sur Kestrel Radio");
    EXPECT_EQ(share->shareTitle(), "PARTAGER CETTE ÉMISSION");
    // A show without an image has no share image URL.
    EXPECT_FALSE(share->shareImageURL());

    auto podcast =
        radiotest::insert("Podcast", {{"identifier", 2}, {"name", "Episode 1"}, {"podcastDescription", "Le debut"}});
    auto podcastShare = KRShareProtocol::forObject(podcast, nullptr);
    // Podcast texts carry the word podcast after the prefix, and both texts come out alike.
    EXPECT_EQ(podcastShare->facebookText(), "#now listening podcast Episode 1 - Le debut sur Kestrel Radio");
    EXPECT_EQ(podcastShare->twitterText(), "#now listening podcast Episode 1 - Le debut sur Kestrel Radio");
    EXPECT_EQ(podcastShare->shareTitle(), "PARTAGER CE PODCAST");
}

struct LimitCase {
    // Becomes the suffix of the generated test name.
    const char* name;
    std::string showName;
    std::string description;
    const char* expectedEnd;  // what the text ends with before its tail
};

class ShortTextLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ShortTextLimit, NeverLongerThanTheLimitAndCutOnWholeCharacters) {
    const LimitCase& c = GetParam();
    const std::string tail = " sur R";
    std::string text = KRShareProtocol::shortText("#now listening", c.showName, c.description, "R", std::nullopt);
    // Length is counted in UTF-16 units, not bytes, against ShareTextLimit.
    EXPECT_LE(KRShareProtocol::utf16Length(text), KRShareProtocol::ShareTextLimit) << text;
    ASSERT_GE(text.size(), tail.size());
    // The station tail must survive whole; only the body before it may be cut.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    std::string body = text.substr(0, text.size() - tail.size());
    EXPECT_EQ(body.substr(body.size() - std::string(c.expectedEnd).size()), c.expectedEnd) << text;
    // Valid UTF-8 throughout: no character was split.
    EXPECT_EQ(KRShareProtocol::prefixOfWholeCharacters(text, 1000), text);
}

// "#now listening N - " is 19 units and " sur R" 6: a description of up to
// 92 units fits the 117 whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortTextLimit,
    ::testing::Values(LimitCase{"FitsWhole", "N", repeat("d", 92), "dd"},
                      LimitCase{"CutToTheLimit", "N", repeat("d", 93), "dd..."},
                      LimitCase{"SurrogatePairsStayWhole", "N", repeat("\xF0\x9F\x8E\xB5", 60), "\xF0\x9F\x8E\xB5..."},
                      LimitCase{"CombiningSequencesStayWhole", "N", repeat("e\xCC\x81", 60), "e\xCC\x81..."},
                      LimitCase{"NoRoomForTheDescription", repeat("n", 105), "d", "nnn..."},
                      LimitCase{"TheNameIsCutWhenItAloneIsTooLong", repeat("n", 200), "", "n..."}),
    [](const ::testing::TestParamInfo<LimitCase>& param) { return std::string(param.param.name); });

TEST(ShareTexts, TheCutTextIsExactlyAtTheLimitAndAShorterOneIsLeftWhole) {
    // With 200 description units the body is cut and ends in an ellipsis so that the whole text is
    // exactly 117 units: 19 + 89 + 3 + 6.
    std::string cut = KRShareProtocol::shortText("#now listening", "N", repeat("d", 200), "R", std::nullopt);
    EXPECT_EQ(KRShareProtocol::utf16Length(cut), KRShareProtocol::ShareTextLimit);
    // 91 units give 19 + 91 + 6 = 116, under the limit, so nothing is cut and no ellipsis is
    // added.
    std::string whole = KRShareProtocol::shortText("#now listening", "N", repeat("d", 91), "R", std::nullopt);
    EXPECT_EQ(whole, "#now listening N - " + repeat("d", 91) + " sur R");
    EXPECT_EQ(KRShareProtocol::utf16Length(whole), 116u);
    std::string linked =
        KRShareProtocol::shortText("#now listening", "N", repeat("d", 200), "R", std::string("http://s.test"));
    // The last 26 bytes are one d, the ellipsis and the 22-unit tail with its link.
    EXPECT_EQ(linked.substr(linked.size() - 26), "d... sur R (http://s.test)");
    EXPECT_EQ(KRShareProtocol::utf16Length(linked), KRShareProtocol::ShareTextLimit);
}

TEST(MenuItems, AThemaItemIsTitledWithTheThemasNameWhenMade) {
    // Themas live in the news store, so the context comes from the news document controller.
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto thema = std::dynamic_pointer_cast<BCThema>(context->insertNewObject("Thema"));
    ASSERT_TRUE(thema);
    thema->setValueForKey(core::Value("Musique"), "name");
    KRMenuItemThemaObject item(thema);
    // The item took the name when constructed; renaming the thema afterwards leaves its title as
    // Musique.
    thema->setValueForKey(core::Value("Concerts"), "name");
    EXPECT_EQ(item.title(), "Musique");
    EXPECT_EQ(item.thema(), thema);
    // A plain menu item is titled with the string it is given.
    EXPECT_EQ(KRMenuItemObject("En direct").title(), "En direct");
}

TEST(Stores, TheNewsAndRadioStoresAreTwoDocumentsWithTwoFiles) {
    auto radio = KRKestrelRadioDocumentController::defaultDocument();
    auto news = BCBrivoServicesDocumentController::defaultDocument();
    // Both contexts are made so that both store files exist before the checks.
    radio->managedObjectContext();
    news->managedObjectContext();
    // Each document has its own coordinator, and its file is named after its own prefix.
    EXPECT_NE(radio->persistentStoreCoordinator(), news->persistentStoreCoordinator());
    std::string caches = core::Paths::cachesDirectory();
    EXPECT_TRUE(std::filesystem::exists(caches + "/KestrelRadio-default.Production.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(caches + "/BrivoCore-default.Production.sqlite"));
}

}  // namespace
