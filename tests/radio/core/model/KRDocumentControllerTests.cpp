/*
 * Checks how the radio document controller finds and opens its stores: one cached document per
 * name, each with a store file in the caches directory named after the document and the current
 * environment. It also covers a store that fails to open being rebuilt without its companion
 * files, and the model file found inside a nested bundle. Saves must happen on leaving for the
 * background or on terminating, and only when the context has changes. The helpers write and read
 * raw files and count a context's saves through the default notification center.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "libs/environments/HSEnvironment.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/files/Paths.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryHome.h"

namespace fs = std::filesystem;

namespace {

// Joins a name onto the caches directory, where every store file of these tests is expected.
std::string cachesFile(const std::string& name) { return core::Paths::cachesDirectory() + "/" + name; }

void writeFile(const std::string& path, const std::string& text) {
    // Parent directories are made first so the write works in a fresh temporary home; binary mode
    // keeps the bytes exactly as given.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An unreadable or absent file reads as an empty string, so comparisons fail instead of throwing.
std::string readFile(const std::string& path) { return core::Paths::readFile(path).value_or(""); }

// Counts the saves of one context.
struct SaveCounter {
    explicit SaveCounter(const core::Ref<store::ManagedObjectContext>& context) {
        // Only saves posted with this context as sender are counted; the lambda captures this, so
        // the counter must stay where it is until the destructor removes the token.
        token = core::NotificationCenter::defaultCenter().addObserver(store::ManagedObjectContext::DidSaveNotification,
                                                                      context.get(),
                                                                      [this](const core::Notification&) { ++saves; });
    }
    ~SaveCounter() { core::NotificationCenter::defaultCenter().removeObserver(token); }
    int saves = 0;
    core::NotificationCenter::Token token;
};

TEST(DocumentController, OneDocumentPerNameEachWithItsOwnStoreFile) {
    auto document = KRKestrelRadioDocumentController::defaultDocument();
    ASSERT_TRUE(document);
    // Documents are cached by name: the default document is the one named default, and its context
    // is made once and then returned again.
    EXPECT_EQ(document, KRKestrelRadioDocumentController::documentNamed("default"));
    EXPECT_EQ(document->name(), "default");
    EXPECT_EQ(document->managedObjectContext(), document->managedObjectContext());

    auto other = KRKestrelRadioDocumentController::documentNamed("other");
    ASSERT_TRUE(other);
    EXPECT_NE(other, document);
    // Asking for the context is what the test relies on to make the store file of other appear,
    // named prefix-name.environment.sqlite.
    other->managedObjectContext();
    EXPECT_TRUE(fs::exists(cachesFile("KestrelRadio-default.Production.sqlite")));
    EXPECT_TRUE(fs::exists(cachesFile("KestrelRadio-other.Production.sqlite")));

    // Document names become file names: none may leave the caches directory.
    EXPECT_FALSE(KRKestrelRadioDocumentController::documentNamed("../escape"));
    EXPECT_FALSE(KRKestrelRadioDocumentController::documentNamed(""));
}

TEST(DocumentController, EachEnvironmentHasItsOwnStoreFile) {
    std::string production = cachesFile("KestrelRadio-default.Production.sqlite");
    writeFile(production, "left alone");
    auto environment = HSEnvironment::sharedEnvironment();
    // Switching to the integration environment before the context is first made sends its store to
    // a file of its own; production is set back so later tests see it.
    environment->setCurrentEnvironment(HSEnvironment::IntegrationEnvironment);
    KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    environment->setCurrentEnvironment(HSEnvironment::ProductionEnvironment);

    EXPECT_TRUE(fs::exists(cachesFile("KestrelRadio-default.Integration.sqlite")));
    // The production file keeps its planted text, so it was neither opened as a store nor
    // replaced.
    EXPECT_EQ(readFile(production), "left alone");
}

TEST(DocumentController, AStoreThatCannotBeOpenedIsMadeAnewWithoutItsCompanionFiles) {
    std::string path = cachesFile("KestrelRadio-default.Production.sqlite");
    // Fills the store and each companion file with 4096 bytes of x, which cannot be opened as a
    // store.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) writeFile(path + suffix, std::string(4096, 'x'));
    testsupport::LogCapture log;

    auto context = radiotest::radioContext();
    EXPECT_TRUE(log.contains("making it anew")) << log.text();
    EXPECT_FALSE(fs::exists(path + "-journal"));
    // The write-ahead file may be made again, but none of the planted bytes may remain in it.
    EXPECT_EQ(readFile(path + "-wal").find(std::string(64, 'x')), std::string::npos);

    // The rebuilt store takes inserts as usual.
    radiotest::insert("Radio", {{"identifier", 1}});
    EXPECT_EQ(radiotest::count("Radio"), 1u);
}

TEST(DocumentController, FindsTheModelInAModelFolderOfANestedBundle) {
    std::string main = testsupport::TemporaryHome::path() + "/Main";
    std::string nested = main + "/Models.bundle/KestrelRadio.momd/KestrelRadio.mom";
    fs::create_directories(fs::path(nested).parent_path());
    // The model is copied from the directory named by KESTREL_RESOURCES into
    // Main/Models.bundle/KestrelRadio.momd, a model folder inside a nested bundle.
    fs::copy_file(std::string(getenv("KESTREL_RESOURCES")) + "/KestrelRadio.mom", nested);
    auto bundle = core::Bundle::bundleWithPath(main);

    auto found = KRBaseDocumentController::urlForManagedObjectModelNamed("KestrelRadio", bundle);
    ASSERT_TRUE(found.has_value());
    // Paths are compared in canonical form, since the found path may be spelled differently from
    // the one made here.
    EXPECT_EQ(fs::canonical(*found), fs::canonical(nested));
    EXPECT_FALSE(KRBaseDocumentController::urlForManagedObjectModelNamed("Missing", bundle).has_value());
}

TEST(DocumentController, SavesOnLeavingForTheBackgroundOnlyWithChanges) {
    auto context = radiotest::radioContext();
    SaveCounter counter(context);
    auto& center = core::NotificationCenter::defaultCenter();
    // Entering the background with no changes must not save.
    center.post(KRApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(counter.saves, 0);

    context->insertNewObject("Radio")->setValueForKey(core::Value(4), "identifier");
    center.post(KRApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(counter.saves, 1);
    EXPECT_FALSE(context->hasChanges());
    // Terminating after that save finds nothing left to save, so the count stays at one.
    center.post(KRApplicationWillTerminateNotification);
    EXPECT_EQ(counter.saves, 1);
}

TEST(DocumentController, AFailedSaveIsLoggedAndTheChangesKept) {
    auto context = radiotest::radioContext();
    context->insertNewObject("Radio");  // no identifier: the save fails validation
    testsupport::LogCapture log;
    core::NotificationCenter::defaultCenter().post(KRApplicationWillTerminateNotification);
    // The failure is only logged; the unsaved object stays in the context.
    EXPECT_TRUE(log.contains("failed to save with error")) << log.text();
    EXPECT_TRUE(context->hasChanges());
}

TEST(DocumentControllerDeathTest, TheBaseNamesNoModel) {
    KRBaseDocumentController base;
    // The base controller has no model name of its own and aborts with this message when asked for
    // one.
    EXPECT_DEATH(base.managedObjectModelName(), "implementation required");
}

}  // namespace
