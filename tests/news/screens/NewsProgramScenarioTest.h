#pragma once
// A news screen's scenario opened as the program opens it, the news client
// made afresh before and after each test (its own home and store).

#include <gtest/gtest.h>

#include "news/services/service/BCClient.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace newstest {

class ProgramScenarioTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override { BCClient::resetSharedClient(); }
    void TearDown() override {
        testsupport::ScenarioFixture::TearDown();
        BCClient::resetSharedClient();
    }
};

}  // namespace newstest
