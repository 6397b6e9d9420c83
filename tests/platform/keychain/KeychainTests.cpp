// The keychain's file store, run through the public calls the way the account
// store uses them, plus the Secret Service store where one answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/keychain/FileKeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "platform/keychain/SecretServiceKeychainStore.h"

namespace {

using keychain::Data;
using keychain::Keychain;
using keychain::Query;

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

// Every test runs in its own temporary home (tests/support), so no test sees
// another's items; the setting picks the file store.
class FileKeychainTest : public testing::Test {
protected:
    void SetUp() override { ::setenv("KESTREL_KEYCHAIN", "file", 1); }

    std::string itemsPath() const { return keychain::FileKeychainStore::directoryPath() + "/items"; }
};

TEST_F(FileKeychainTest, ItemLifecycleAnswersTheStatusesCallersRead) {
    ASSERT_EQ(Keychain::storeName(), "file");
    Query query{"account-1", "alice"};
    Data read;
    EXPECT_EQ(Keychain::copyMatching(query, &read), keychain::StatusItemNotFound);
    EXPECT_EQ(Keychain::update(query, bytes("x")), keychain::StatusItemNotFound);
    EXPECT_EQ(Keychain::remove(query), keychain::StatusItemNotFound);

    EXPECT_EQ(Keychain::add(query, bytes("first")), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::add(query, bytes("again")), keychain::StatusDuplicateItem);
    EXPECT_EQ(Keychain::copyMatching(query, nullptr), keychain::StatusSuccess);
    ASSERT_EQ(Keychain::copyMatching(query, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("first"));  // the refused duplicate changed nothing

    EXPECT_EQ(Keychain::update(query, bytes("second")), keychain::StatusSuccess);
    ASSERT_EQ(Keychain::copyMatching(query, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("second"));

    EXPECT_EQ(Keychain::remove(query), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::copyMatching(query, &read), keychain::StatusItemNotFound);
}

TEST_F(FileKeychainTest, ItemsAreKeptApartByServiceAndAccountAndSurviveAnyBytes) {
    // Names with spaces, line breaks and nothing at all, and binary secrets,
    // must come back exactly: the file is line based.
    const Query queries[] = {{"svc", "alice"}, {"svc", "bob"}, {"other", "alice"}, {"a b\nc", ""}, {"", "x y"}};
    const Data secrets[] = {bytes("one"), bytes("two"), Data{0, 10, 13, 32, 255}, Data{}, bytes("{\"k\":\"v\"}")};
    for (std::size_t i = 0; i < std::size(queries); ++i)
        ASSERT_EQ(Keychain::add(queries[i], secrets[i]), keychain::StatusSuccess) << i;
    for (std::size_t i = 0; i < std::size(queries); ++i) {
        Data read;
        ASSERT_EQ(Keychain::copyMatching(queries[i], &read), keychain::StatusSuccess) << i;
        EXPECT_EQ(read, secrets[i]) << i;
    }
    ASSERT_EQ(Keychain::remove(queries[1]), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::copyMatching(queries[0], nullptr), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::copyMatching(queries[1], nullptr), keychain::StatusItemNotFound);
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(FileKeychainTest, FileIsPrivateToTheUser) {
    std::string directory = keychain::FileKeychainStore::directoryPath();
    ASSERT_EQ(Keychain::add({"svc", "alice"}, bytes("secret")), keychain::StatusSuccess);
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(itemsPath()), 0600u);
    // The levels created above it are private too.
    EXPECT_EQ(modeOf(std::filesystem::path(directory).parent_path().string()), 0700u);

    // A directory or file left readable by others (by hand, say) is tightened.
    ::chmod(directory.c_str(), 0755);
    ::chmod(itemsPath().c_str(), 0644);
    ASSERT_EQ(Keychain::add({"svc", "bob"}, bytes("secret")), keychain::StatusSuccess);
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(itemsPath()), 0600u);
}

TEST_F(FileKeychainTest, DamagedFileIsReportedAndNeverOverwritten) {
    ASSERT_EQ(Keychain::add({"svc", "alice"}, bytes("secret")), keychain::StatusSuccess);
    {
        std::ofstream out(itemsPath(), std::ios::app);
        out << "not base64 at all\n";
    }
    std::ifstream before(itemsPath());
    std::string damaged((std::istreambuf_iterator<char>(before)), {});

    EXPECT_EQ(Keychain::copyMatching({"svc", "alice"}, nullptr), keychain::StatusDecode);
    EXPECT_EQ(Keychain::add({"svc", "bob"}, bytes("x")), keychain::StatusDecode);
    EXPECT_EQ(Keychain::remove({"svc", "alice"}), keychain::StatusDecode);

    std::ifstream after(itemsPath());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), damaged);
}

// The desktop store, on machines where a Secret Service answers.
TEST(SecretServiceKeychainTest, ItemLifecycle) {
    if (!keychain::SecretServiceKeychainStore::isAvailable()) GTEST_SKIP() << "no Secret Service on the session bus";
    ::setenv("KESTREL_KEYCHAIN", "secret-service", 1);
    Query query{"kestrel-keychain-test", "alice"};
    Keychain::remove(query);
    EXPECT_EQ(Keychain::add(query, bytes("first")), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::add(query, bytes("again")), keychain::StatusDuplicateItem);
    EXPECT_EQ(Keychain::update(query, bytes("second")), keychain::StatusSuccess);
    Data read;
    EXPECT_EQ(Keychain::copyMatching(query, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("second"));
    EXPECT_EQ(Keychain::remove(query), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::copyMatching(query, nullptr), keychain::StatusItemNotFound);
    ::setenv("KESTREL_KEYCHAIN", "file", 1);
}

}  // namespace
