// The news store: its own file per document and environment, saved when the
// application leaves; a failed save is logged (the store is a cache).
#include <gtest/gtest.h>

#include <filesystem>

#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/files/Paths.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// Builds the path of a file in the caches directory, which is where the store files are checked
// for below.
std::string cachesFile(const std::string& name) { return core::Paths::cachesDirectory() + "/" + name; }

TEST(NewsStore, OneDocumentPerNameWithItsFileNamedAfterTheModelAndEnvironment) {
    auto document = BCBrivoServicesDocumentController::defaultDocument();
    ASSERT_TRUE(document);
    // Asking twice for the same name returns the same document object, because the pointers are
    // compared rather than the contents.
    EXPECT_EQ(document, BCBrivoServicesDocumentController::documentNamed("default"));
    EXPECT_EQ(document->managedObjectModelName(), "BrivoCore");
    // The file is expected to exist once the context has been asked for, so this call comes before
    // the check.
    document->managedObjectContext();
    // The file name is made of the model name, the document name and the environment: "BrivoCore",
    // "default" and "Production" give "BrivoCore-default.Production.sqlite".
    EXPECT_TRUE(fs::exists(cachesFile("BrivoCore-default.Production.sqlite")));
    // A name that climbs out of the directory with ".." gets no document at all.
    EXPECT_FALSE(BCBrivoServicesDocumentController::documentNamed("../escape"));
    ASSERT_TRUE(BCBaseDocumentController::urlForManagedObjectModelNamed("BrivoCore").has_value());
}

TEST(NewsStore, EachEnvironmentHasItsOwnFile) {
    newstest::ScopedEnvironment development("Development");
    BCBrivoServicesDocumentController::documentNamed("dev")->managedObjectContext();
    // With the environment set to Development, the "dev" document gets a file of its own, separate
    // from the Production one.
    EXPECT_TRUE(fs::exists(cachesFile("BrivoCore-dev.Development.sqlite")));
}

TEST(NewsStore, LeavingForTheBackgroundSavesAndAFailedSaveIsOnlyLogged) {
    auto context = newstest::newsContext();
    context->insertNewObject("Instance")->setValueForKey(core::Value(1), "identifier");
    auto& center = core::NotificationCenter::defaultCenter();
    // The background notification saves the context, so the inserted instance is no longer a
    // pending change.
    center.post(BCApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(context->hasChanges());

    context->insertNewObject("Article");  // no identifier: the save fails validation
    testsupport::LogCapture log;
    // Both notifications try to save. Each failed save logs one line, which makes two, and the
    // invalid article stays pending.
    center.post(BCApplicationWillTerminateNotification);
    center.post(BCApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(log.count("failed to save with error"), 2u) << log.text();
    EXPECT_TRUE(context->hasChanges());
    // The instance saved earlier is still the only one stored, so the failed saves removed
    // nothing.
    EXPECT_EQ(newstest::fetch("Instance").size(), 1u);
}

}  // namespace
