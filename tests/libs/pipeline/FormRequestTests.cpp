/*
 * Tests for form encoding. URLQueryString turns a dictionary into key=value pairs joined by "&",
 * with each key and value percent-escaped as UTF-8 bytes and a small set of marks left as they
 * are. RUDMutablePOSTURLRequest keeps its form fields as parameters and rebuilds its body from
 * them whenever a field is set or cleared.
 */
#include <gtest/gtest.h>

#include "libs/pipeline/form/RUDMutablePOSTURLRequest.h"

namespace {

TEST(QueryString, EscapesKeysAndValuesByTheirDescription) {
    // Each case pairs a dictionary with its exact query string. The number 30 is written as its
    // description, "30". Non-ASCII "é" becomes its two UTF-8 bytes, %C3%A9. "%" itself becomes
    // %25, and the "keep" case lists the marks that stay unescaped.
    struct Case {
        core::Dictionary dictionary;
        const char* expected;
    } cases[] = {
        {{{"q", "a b&c"}}, "q=a%20b%26c"},
        {{{"a", 30}}, "a=30"},
        {{{"t", "été"}}, "t=%C3%A9t%C3%A9"},
        {{{"p", "1+1=2"}}, "p=1%2B1%3D2"},
        {{{"s", "a/b?c:d;e@f,g#h"}}, "s=a%2Fb%3Fc%3Ad%3Be%40f%2Cg%23h"},
        {{{"k", "100%"}}, "k=100%25"},
        {{{"keep", "-_.!~*'()$"}}, "keep=-_.!~*'()$"},
        {{{"a", 20}, {"de", 40}}, "a=20&de=40"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(URLQueryString(c.dictionary), c.expected);
}

TEST(POSTRequest, BodyFollowsTheFields) {
    auto request = RUDMutablePOSTURLRequest::requestWithURL(*core::URL::parse("http://news.test/login"));
    EXPECT_EQ(request->httpMethod(), "POST");
    EXPECT_EQ(request->valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(request->httpBody().has_value()) << "no body before the first field";

    // The value comes first and the field name second. The expected body shows the fields in the
    // order they were set.
    request->setValueForHTTPFormField("jo é", "login");
    request->setValueForHTTPFormField("p&ss", "password");
    std::string body(request->httpBody()->begin(), request->httpBody()->end());
    EXPECT_EQ(body, "login=jo%20%C3%A9&password=p%26ss");

    // Passing nullopt removes a field. Once both fields are gone, the body is present but empty.
    request->setValueForHTTPFormField(std::nullopt, "login");
    request->setValueForHTTPFormField(std::nullopt, "password");
    ASSERT_TRUE(request->httpBody().has_value());
    EXPECT_TRUE(request->httpBody()->empty()) << "an empty body, not an absent one";

    // copy() hands back the base request type, so it is cast back to set a field on it.
    auto copy = std::static_pointer_cast<RUDMutablePOSTURLRequest>(request->copy());
    copy->setValueForHTTPFormField("x", "login");
    EXPECT_TRUE(request->parameters().empty()) << "a copy is independent";
}

}  // namespace
