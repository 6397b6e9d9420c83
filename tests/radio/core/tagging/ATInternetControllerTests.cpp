// Page tags: what the page-tag controller asks of the audience tagger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio/core/tagging/ATInternetController.h"
#include "radio/core/tagging/AudienceTagger.h"

namespace {

using Idiom = ATInternetController::InterfaceIdiom;
using Calls = std::vector<std::string>;

// SetUp clears the shared tagger so calls() and sentTags() hold only this test's traffic; TearDown
// restores the static idiom to Unspecified so one test's device kind cannot leak into the next.
class ATInternetControllerTest : public testing::Test {
protected:
    void SetUp() override { tagger.reset(); }
    void TearDown() override {
        ATInternetController::setInterfaceIdiom(Idiom::Unspecified);
        tagger.reset();
    }
    static void markPage(const std::string& page, const std::string& subsite) {
        // As callers do: one controller per tag.
        std::make_shared<ATInternetController>()->markPage(page, subsite);
    }

    // The same process-wide tagger the controllers write to, so the test reads back exactly what
    // markPage asked of it.
    services::AudienceTagger& tagger = services::AudienceTagger::sharedTagger();
};

struct IdiomCase {
    const char* name;
    Idiom idiom;
    const char* siteIdentifier;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const IdiomCase& c, std::ostream* out) { *out << c.name; }

class ATInternetControllerIdiomTest : public ATInternetControllerTest, public testing::WithParamInterface<IdiomCase> {};

// The recorded order is fixed: site first, then collector, then sendTag with the subsite before
// the page.
TEST_P(ATInternetControllerIdiomTest, TagCarriesTheSiteOfTheDeviceKind) {
    ATInternetController::setInterfaceIdiom(GetParam().idiom);
    markPage("Kestrel Jazz", "3");

    std::string site = GetParam().siteIdentifier;
    EXPECT_EQ(tagger.calls(),
              (Calls{"setSiteIdentifier " + site, "setCollectorSubdomain kestrel", "sendTag 3 Kestrel Jazz"}));
    ASSERT_EQ(tagger.sentTags().size(), 1u);
    const auto& tag = tagger.sentTags().front();
    EXPECT_EQ(tag.page, "Kestrel Jazz");
    EXPECT_EQ(tag.level2, "3");
    EXPECT_EQ(tag.siteIdentifier, site);
    EXPECT_EQ(tag.collectorSubdomain, "kestrel");
}

// An unspecified idiom expects the same site as a phone, so only a tablet gets the other
// identifier.
INSTANTIATE_TEST_SUITE_P(PageTags, ATInternetControllerIdiomTest,
                         testing::Values(IdiomCase{"Tablet", Idiom::Tablet, "484037"},
                                         IdiomCase{"Phone", Idiom::Phone, "484038"},
                                         IdiomCase{"DeviceCannotTell", Idiom::Unspecified, "484038"}),
                         [](const testing::TestParamInfo<IdiomCase>& param) { return std::string(param.param.name); });

// Between the two tags the site and collector are changed on the tagger directly; the second tag
// still carries 484038 and kestrel, so the controller must set both before every send rather than
// once.
TEST_F(ATInternetControllerTest, EveryTagSetsTheSiteAndCollectorAgain) {
    markPage("Kestrel Jazz", "3");
    // Another part of the application points the shared tagger elsewhere.
    tagger.setSiteIdentifier("100000");
    tagger.setCollectorSubdomain("elsewhere");
    markPage("Interstitial", "12");

    EXPECT_EQ(tagger.calls(),
              (Calls{"setSiteIdentifier 484038", "setCollectorSubdomain kestrel", "sendTag 3 Kestrel Jazz",
                     "setSiteIdentifier 100000", "setCollectorSubdomain elsewhere", "setSiteIdentifier 484038",
                     "setCollectorSubdomain kestrel", "sendTag 12 Interstitial"}));
    ASSERT_EQ(tagger.sentTags().size(), 2u);
    EXPECT_EQ(tagger.sentTags()[1].siteIdentifier, "484038");
    EXPECT_EQ(tagger.sentTags()[1].collectorSubdomain, "kestrel");
}

}  // namespace
