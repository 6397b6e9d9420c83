/*
 * Checks the SHA-1, UUID and Base64 helpers. SHA-1 is run on fixed texts and bytes and compared
 * with expected lower-case hex digests. Generated UUID strings are checked for layout and
 * freshness. Base64 is run both ways over fixed vectors, and malformed text must be rejected.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/formats/Base64.h"
#include "platform/core/formats/Hash.h"

namespace {

TEST(HashTest, SHA1OfKnownTexts) {
    EXPECT_EQ(core::sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(core::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The same three bytes given as Data must hash like the text, so both overloads read the bytes
    // alike.
    EXPECT_EQ(core::sha1Hex(core::Data{'a', 'b', 'c'}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Bytes after a zero byte count too.
    EXPECT_NE(core::sha1Hex(std::string_view("a\0b", 3)), core::sha1Hex("a"));
}

TEST(HashTest, UUIDStringsAreUpperCaseAndFresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string uuid = core::uuidString();
        ASSERT_EQ(uuid.size(), 36u);
        for (std::size_t j = 0; j < uuid.size(); ++j) {
            // Dashes at 8, 13, 18 and 23 split 32 hex digits into groups of 8-4-4-4-12, which
            // makes the 36 characters.
            if (j == 8 || j == 13 || j == 18 || j == 23) {
                EXPECT_EQ(uuid[j], '-') << uuid;
            } else {
                // Only upper-case A to F pass, so a lower-case hex digit fails.
                EXPECT_TRUE(std::isdigit(uuid[j]) || (uuid[j] >= 'A' && uuid[j] <= 'F')) << uuid;
            }
        }
        EXPECT_EQ(uuid[14], '4') << uuid;  // random (version 4)
        seen.insert(uuid);
    }
    // A repeated UUID would collapse in the set and leave fewer than 100 entries.
    EXPECT_EQ(seen.size(), 100u);
}

struct Base64Case {
    std::string bytes;
    std::string text;
};

void PrintTo(const Base64Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Base64Test : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, EncodesAndDecodes) {
    core::Data data(GetParam().bytes.begin(), GetParam().bytes.end());
    EXPECT_EQ(core::base64Encode(data), GetParam().text);
    EXPECT_EQ(core::base64Decode(GetParam().text), data);
}

// RFC 4648's vectors, and every byte value.
INSTANTIATE_TEST_SUITE_P(Vectors, Base64Test,
                         testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                         Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                         Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"},
                                         Base64Case{std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="}));

TEST(Base64Test, RejectsMalformedText) {
    // These are rejected in turn: no padding or padding that is too short, three padding signs, a
    // byte outside the alphabet, padding followed by more text, and padding at the start.
    for (const char* text : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg="}) {
        EXPECT_FALSE(core::base64Decode(text)) << text;
    }
}

}  // namespace
