// Where an element is and what attributes it has: what readers of
// hand-written files (interface files) need to point at a fault.
#include <gtest/gtest.h>

#include "platform/core/formats/XMLDocument.h"

namespace {

TEST(XMLLineTest, ElementsKnowTheirLineAndAttributeNames) {
    auto doc = core::XMLDocument::parse("<root>\n  <a x=\"1\" y=\"2\"/>\n\n  <b/>\n</root>\n");
    ASSERT_TRUE(doc);
    auto root = *doc->root();
    EXPECT_EQ(root.line(), 1);
    auto children = root.children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].line(), 2);
    EXPECT_EQ(children[1].line(), 4);
    EXPECT_EQ(children[0].attributeNames(), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(children[1].attributeNames().empty());
}

TEST(XMLLineTest, ParseErrorsCarryTheLineOfTheFault) {
    core::ErrorPtr error;
    auto doc = core::XMLDocument::parse("<root>\n<a>\n<b x=\"1 & 2\"/>\n</a>\n</root>", &error);
    EXPECT_FALSE(doc);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->userInfo()[core::XMLDocument::LineKey].integerValue(), 3);
    EXPECT_FALSE(error->localizedDescription().empty());
}

}  // namespace
