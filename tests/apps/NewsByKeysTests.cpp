// kestrel-news used by the keyboard alone in a window, from its first start
// to its end, each road of a person's session in a test of its own.
#include <gtest/gtest.h>

#include "tests/apps/AppByKeys.h"

namespace {

class NewsByKeys : public testing::Test {
protected:
    void SetUp() override {
        if (std::string why = app.missing(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(app.start(KESTREL_NEWS_PROGRAM, "kestrel-news")) << app.report();
    }
    appwalk::AppByKeys app;
};


}  // namespace
