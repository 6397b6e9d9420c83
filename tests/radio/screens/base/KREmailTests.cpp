// The e-mail check: a table of addresses, matched as a whole text.
#include <gtest/gtest.h>

#include "radio/screens/base/KREmail.h"

namespace {

// One row of the table: the text handed to the check and whether it must be accepted.
struct EmailCase {
    const char* text;
    bool valid;
};

class EmailCheck : public testing::TestWithParam<EmailCase> {};

TEST_P(EmailCheck, MatchesTheWholeText) { EXPECT_EQ(kr_validateEmail(GetParam().text), GetParam().valid); }

// The whole text must be the address: a leading space, an inner space or a prefix fails, as do a
// host with no dot and last labels of one or five letters; upper case and labels of two to four
// letters pass.
INSTANTIATE_TEST_SUITE_P(Addresses, EmailCheck,
                         testing::Values(EmailCase{"ana@example.fr", true},
                                         EmailCase{"a.b+c%d_e-f@sub.example.info", true},
                                         EmailCase{"ANA@EXAMPLE.COM", true}, EmailCase{"ana@localhost", false},
                                         EmailCase{"ana@example.f", false}, EmailCase{"ana@example.franc", false},
                                         EmailCase{"ana @example.fr", false}, EmailCase{" ana@example.fr", false},
                                         EmailCase{"mail: ana@example.fr", false}, EmailCase{"", false}));

}  // namespace
