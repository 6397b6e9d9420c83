// The keychain's two stores, the file and the Secret Service, run through the
// public calls the way the account store uses them.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/files/Paths.h"
#include "platform/keychain/FileKeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using keychain::Data;
using keychain::Keychain;
using keychain::Query;

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

// Another application in the same home: this test program started again
// under the name "kestrel-news" (KESTREL_TEST_APPLICATION, read by the test
// main), running only the helper below, on the same data folder, bus and
// keychain setting. Its exit status says what it found (0: all as asked).
constexpr const char* kOtherApplicationStep = "KESTREL_KEYCHAIN_OTHER_APPLICATION";
constexpr const char* kParentDataHome = "KESTREL_KEYCHAIN_PARENT_DATA_HOME";
const Query kAlice{"account-1", "alice"};

// Run only as that other application. "add": it does not find this
// program's item, and keeps one of its own; "remove": it reads its own
// back and removes it.
TEST(KeychainOtherApplicationHelper, KeepsItsOwnItems) {
    const char* step = std::getenv(kOtherApplicationStep);
    if (!step) {
        GTEST_SKIP() << "a helper of the keychain tests";
    }
    ::setenv("XDG_DATA_HOME", std::getenv(kParentDataHome), 1);
    int status = 0;
    Data read;
    if (core::Paths::applicationFolderName() != "kestrel-news")
        status = 10;
    else if (keychain::FileKeychainStore::directoryPath().find("/kestrel-news/") == std::string::npos)
        status = 11;
    else if (std::string(step) == "add" && Keychain::copyMatching(kAlice, nullptr) != keychain::StatusItemNotFound)
        status = 12;
    else if (std::string(step) == "add" && Keychain::add(kAlice, bytes("the news's")) != keychain::StatusSuccess)
        status = 13;
    else if (std::string(step) == "remove" &&
             (Keychain::copyMatching(kAlice, &read) != keychain::StatusSuccess || read != bytes("the news's")))
        status = 14;
    else if (std::string(step) == "remove" && Keychain::remove(kAlice) != keychain::StatusSuccess)
        status = 15;
    std::fflush(nullptr);
    ::_exit(status);
}

// Runs `step` as the other application; answers its exit status.
int asTheNewsApplication(const char* step) {
    std::vector<std::string> added = {std::string(kOtherApplicationStep) + "=" + step,
                                      std::string(kParentDataHome) + "=" + std::getenv("XDG_DATA_HOME"),
                                      "KESTREL_TEST_APPLICATION=kestrel-news"};
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    for (std::string& entry : added) environment.push_back(entry.data());
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=KeychainOtherApplicationHelper.KeepsItsOwnItems";
    char* arguments[] = {program.data(), filter.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environment.data()) != 0) return -1;
    int status = 0;
    if (!testsupport::runUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60)) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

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

// Two applications in one home keep their own files: the other
// application's items never reach this program's, nor the other way round.
TEST_F(FileKeychainTest, EachApplicationKeepsItsOwnFile) {
    ASSERT_EQ(Keychain::add(kAlice, bytes("ours")), keychain::StatusSuccess);
    std::string ownFile = itemsPath();
    EXPECT_NE(ownFile.find("/kestrel-tests/"), std::string::npos) << ownFile;
    ASSERT_EQ(asTheNewsApplication("add"), 0);
    Data read;
    ASSERT_EQ(Keychain::copyMatching(kAlice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("ours"));
    ASSERT_EQ(asTheNewsApplication("remove"), 0);
    ASSERT_EQ(Keychain::copyMatching(kAlice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("ours"));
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

// The desktop store against a real Secret Service: a D-Bus session bus of the
// tests' own and, for each test, a keyring daemon on it, its login keyring
// made and unlocked with a password handed on its standard input, or left
// locked, or never made (a session without a login keyring). Nothing
// touches the desktop's bus or keyrings; scripts/install-deps.sh installs
// both daemons.
enum class Keyring { Unlocked, Locked, Missing };

void stopProcess(GSubprocess*& process) {
    if (!process) return;
    g_subprocess_send_signal(process, SIGTERM);
    g_subprocess_wait(process, nullptr, nullptr);
    g_clear_object(&process);
}

// The bus, started by the first test that needs it and ended with the
// process: the process's session connection, which the store's library
// shares, stays on it from test to test (GIO keeps that connection while
// the library holds it), and only the keyring daemon changes.
struct TestBus {
    GSubprocess* process = nullptr;
    std::string address;
    ~TestBus() { stopProcess(process); }
};

const TestBus& testBus() {
    static TestBus bus;
    if (bus.process) return bus;
    GError* error = nullptr;
    const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    bus.process = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
    if (!bus.process) {
        ADD_FAILURE() << "no D-Bus daemon can start: " << error->message;
        g_clear_error(&error);
        return bus;
    }
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(bus.process));
    gchar* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
    g_object_unref(out);
    if (line) bus.address = line;
    g_free(line);
    return bus;
}

class SecretServiceKeychainTest : public testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("KESTREL_KEYCHAIN");  // the automatic choice must find the service
        Keychain::forgetStoreChoice();
        address_ = testBus().address;
        ASSERT_FALSE(address_.empty()) << "the D-Bus daemon gave no address";
        GError* error = nullptr;
        ownBus_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_TRUE(ownBus_) << error->message;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        // The process's session connection is the one the store's library
        // uses; the bus ends before the process, which must not end with it.
        sessionBus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        ASSERT_TRUE(sessionBus_) << error->message;
        g_dbus_connection_set_exit_on_close(sessionBus_, FALSE);
    }

    void TearDown() override {
        stopProcess(keyring_);
        // The next test's daemon is reached afresh.
        Keychain::forgetStoreChoice();
        g_clear_object(&ownBus_);
        g_clear_object(&sessionBus_);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("KESTREL_KEYCHAIN", "file", 1);
    }

    void startKeyring(Keyring state) {
        if (state == Keyring::Missing) {
            spawnKeyring(nullptr);
            return;
        }
        // The login keyring is made (in the test's home) and unlocked with
        // the password; it becomes the default collection. A locked one is
        // that keyring read again by a daemon that was given no password.
        spawnKeyring("test-password");
        if (HasFatalFailure() || state == Keyring::Unlocked) return;
        stopProcess(keyring_);
        spawnKeyring(nullptr);
        ASSERT_TRUE(testsupport::runUntil([&] { return defaultCollection() != "/"; }, 60))
            << "the keyring daemon did not read its login keyring again";
    }

    // How many items of the service hold these attributes, asked of the
    // daemon itself (locked or not).
    int itemsInService(const Query& query) {
        GVariantBuilder attributes;
        g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
        g_variant_builder_add(&attributes, "{ss}", "service", query.service.c_str());
        g_variant_builder_add(&attributes, "{ss}", "account", query.account.c_str());
        GVariant* reply = callService("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "SearchItems",
                                      g_variant_new("(a{ss})", &attributes));
        if (!reply) return -1;
        GVariant* unlocked = g_variant_get_child_value(reply, 0);
        GVariant* locked = g_variant_get_child_value(reply, 1);
        int count = static_cast<int>(g_variant_n_children(unlocked) + g_variant_n_children(locked));
        g_variant_unref(unlocked);
        g_variant_unref(locked);
        g_variant_unref(reply);
        return count;
    }

    // Locks the default collection, as a person does from the desktop's
    // keyring manager; no prompt is needed to lock.
    bool lockDefaultCollection() {
        std::string collection = defaultCollection();
        if (collection.empty() || collection == "/") return false;
        const gchar* objects[] = {collection.c_str()};
        GVariant* reply = callService("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                                      g_variant_new("(@ao)", g_variant_new_objv(objects, 1)));
        if (!reply) return false;
        g_variant_unref(reply);
        return true;
    }

private:
    // A keyring daemon for the secrets alone; with a password it makes and
    // unlocks the login keyring, and the test waits for that collection.
    void spawnKeyring(const char* password) {
        GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDIN_PIPE);
        g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
        const gchar* withPassword[] = {"gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock",
                                       nullptr};
        const gchar* withoutPassword[] = {"gnome-keyring-daemon", "--foreground", "--components=secrets", nullptr};
        GError* error = nullptr;
        keyring_ = g_subprocess_launcher_spawnv(launcher, password ? withPassword : withoutPassword, &error);
        g_object_unref(launcher);
        ASSERT_TRUE(keyring_) << "no keyring daemon can start (scripts/install-deps.sh installs it): "
                              << error->message;
        GOutputStream* in = g_subprocess_get_stdin_pipe(keyring_);
        if (password) {
            ASSERT_TRUE(g_output_stream_write_all(in, password, std::strlen(password), nullptr, nullptr, nullptr));
        }
        g_output_stream_close(in, nullptr, nullptr);
        ASSERT_TRUE(testsupport::runUntil([&] { return ownsServiceName(); }, 60))
            << "the keyring daemon never took the Secret Service's name";
        if (password) {
            ASSERT_TRUE(testsupport::runUntil([&] { return defaultCollection() != "/"; }, 60))
                << "the keyring daemon never offered a default collection";
        }
    }

    // Asked without starting anything: the bus could otherwise start a
    // second daemon of its own.
    bool ownsServiceName() {
        GVariant* owner = g_dbus_connection_call_sync(
            ownBus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr, nullptr);
        gboolean owned = FALSE;
        if (owner) {
            g_variant_get(owner, "(b)", &owned);
            g_variant_unref(owner);
        }
        return owned;
    }

    // The default collection's object path, "/" when there is none, empty
    // when the daemon does not answer.
    std::string defaultCollection() {
        if (!ownsServiceName()) return {};
        GVariant* reply = callService("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
                                      g_variant_new("(s)", "default"));
        if (!reply) return {};
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        std::string collection = path ? path : "";
        g_variant_unref(reply);
        return collection;
    }

    GVariant* callService(const char* path, const char* interface, const char* method, GVariant* parameters) {
        return g_dbus_connection_call_sync(ownBus_, "org.freedesktop.secrets", path, interface, method, parameters,
                                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
    }

    GSubprocess* keyring_ = nullptr;
    GDBusConnection* ownBus_ = nullptr;
    GDBusConnection* sessionBus_ = nullptr;
    std::string address_;
};

std::string itemsFile() { return keychain::FileKeychainStore::directoryPath() + "/items"; }

TEST_F(SecretServiceKeychainTest, ItemLifecycleLivesInTheService) {
    startKeyring(Keyring::Unlocked);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Keychain::storeName(), "secret-service");
    const Query alice{"account-1", "alice"};
    const Query bob{"account-1", "bob"};
    Data read;
    EXPECT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusItemNotFound);
    EXPECT_EQ(Keychain::update(alice, bytes("x")), keychain::StatusItemNotFound);
    EXPECT_EQ(Keychain::remove(alice), keychain::StatusItemNotFound);

    // Binary secrets come back byte for byte.
    const Data first{0, 10, 13, 32, 255, '{', '"'};
    ASSERT_EQ(Keychain::add(alice, first), keychain::StatusSuccess);
    EXPECT_EQ(itemsInService(alice), 1);
    EXPECT_EQ(Keychain::add(alice, bytes("again")), keychain::StatusDuplicateItem);
    ASSERT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, first);  // the refused duplicate changed nothing

    // An update replaces the one item's secret rather than adding another.
    ASSERT_EQ(Keychain::update(alice, bytes("second")), keychain::StatusSuccess);
    EXPECT_EQ(itemsInService(alice), 1);
    ASSERT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("second"));

    // Another account of the same service is an item of its own.
    ASSERT_EQ(Keychain::add(bob, bytes("bob's")), keychain::StatusSuccess);
    ASSERT_EQ(Keychain::copyMatching(bob, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("bob's"));

    EXPECT_EQ(Keychain::remove(alice), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusItemNotFound);
    EXPECT_EQ(itemsInService(alice), 0);
    EXPECT_EQ(itemsInService(bob), 1);

    // Nothing went to the file store.
    EXPECT_FALSE(std::filesystem::exists(itemsFile()));
}

// In the Secret Service too each application reads and removes only its
// own items: a sign-out of the other application leaves this program's
// password where it was.
TEST_F(SecretServiceKeychainTest, EachApplicationSeesOnlyItsOwnItems) {
    startKeyring(Keyring::Unlocked);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Keychain::storeName(), "secret-service");
    ASSERT_EQ(Keychain::add(kAlice, bytes("ours")), keychain::StatusSuccess);
    ASSERT_EQ(asTheNewsApplication("add"), 0);
    EXPECT_EQ(itemsInService(kAlice), 2);
    Data read;
    ASSERT_EQ(Keychain::copyMatching(kAlice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("ours"));
    ASSERT_EQ(asTheNewsApplication("remove"), 0);
    ASSERT_EQ(Keychain::copyMatching(kAlice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("ours"));
    EXPECT_EQ(itemsInService(kAlice), 1);
    EXPECT_FALSE(std::filesystem::exists(itemsFile()));
}

// A service that runs but cannot keep items (no login keyring, or one left
// locked): the items go to the private file, and one log line says why.
struct CannotStoreCase {
    const char* name;
    Keyring keyring;
    const char* reason;
};

void PrintTo(const CannotStoreCase& c, std::ostream* out) { *out << c.name; }

class SecretServiceThatCannotStoreTest : public SecretServiceKeychainTest,
                                         public testing::WithParamInterface<CannotStoreCase> {};

TEST_P(SecretServiceThatCannotStoreTest, ItemsGoToThePrivateFileWithOneLogLine) {
    startKeyring(GetParam().keyring);
    ASSERT_FALSE(HasFatalFailure());
    testsupport::LogCapture log;
    ASSERT_EQ(Keychain::storeName(), "file");
    const Query alice{"account-1", "alice"};
    Data read;
    EXPECT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusItemNotFound);
    ASSERT_EQ(Keychain::add(alice, bytes("first")), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::add(alice, bytes("again")), keychain::StatusDuplicateItem);
    ASSERT_EQ(Keychain::update(alice, bytes("second")), keychain::StatusSuccess);
    ASSERT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("second"));
    EXPECT_EQ(itemsInService(alice), 0);
    EXPECT_EQ(modeOf(itemsFile()), 0600u);

    EXPECT_EQ(log.count("cannot keep the keychain's items"), 1u) << log.text();
    EXPECT_TRUE(log.contains(GetParam().reason)) << log.text();
    EXPECT_FALSE(log.contains("second")) << log.text();  // never a secret

    EXPECT_EQ(Keychain::remove(alice), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusItemNotFound);
}

INSTANTIATE_TEST_SUITE_P(Keyrings, SecretServiceThatCannotStoreTest,
                         testing::Values(CannotStoreCase{"Locked", Keyring::Locked, "default collection is locked"},
                                         CannotStoreCase{"Missing", Keyring::Missing, "no default collection"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SecretServiceKeychainTest, AServiceThatRefusesAnItemLaterSendsItToTheFile) {
    startKeyring(Keyring::Unlocked);
    ASSERT_FALSE(HasFatalFailure());
    const Query alice{"account-1", "alice"};
    const Query bob{"account-2", "bob"};
    ASSERT_EQ(Keychain::add(alice, bytes("alice's")), keychain::StatusSuccess);
    ASSERT_EQ(itemsInService(alice), 1);

    // The keyring is locked while the program runs.
    ASSERT_TRUE(lockDefaultCollection());
    testsupport::LogCapture log;
    ASSERT_EQ(Keychain::add(bob, bytes("bob's")), keychain::StatusSuccess);
    EXPECT_EQ(itemsInService(bob), 0);
    EXPECT_TRUE(std::filesystem::exists(itemsFile()));
    Data read;
    ASSERT_EQ(Keychain::copyMatching(bob, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("bob's"));
    EXPECT_EQ(Keychain::storeName(), "file");
    EXPECT_EQ(log.count("cannot keep the keychain's items"), 1u) << log.text();
    EXPECT_TRUE(log.contains("it refused an item")) << log.text();
}

TEST_F(SecretServiceKeychainTest, ItemsKeptInTheFileAreFoundOnceTheServiceCanKeepItems) {
    // An item kept in the file while the service could not take it...
    const Query alice{"account-1", "alice"};
    ::setenv("KESTREL_KEYCHAIN", "file", 1);
    ASSERT_EQ(Keychain::add(alice, bytes("kept")), keychain::StatusSuccess);
    ::unsetenv("KESTREL_KEYCHAIN");

    // ... is still the reader's in a session whose keyring is unlocked.
    startKeyring(Keyring::Unlocked);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Keychain::storeName(), "secret-service");
    Data read;
    ASSERT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("kept"));
    EXPECT_EQ(Keychain::add(alice, bytes("other")), keychain::StatusDuplicateItem);
    ASSERT_EQ(Keychain::update(alice, bytes("changed")), keychain::StatusSuccess);
    ASSERT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusSuccess);
    EXPECT_EQ(read, bytes("changed"));
    EXPECT_EQ(itemsInService(alice), 0);

    EXPECT_EQ(Keychain::remove(alice), keychain::StatusSuccess);
    EXPECT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusItemNotFound);
    ::setenv("KESTREL_KEYCHAIN", "file", 1);
    EXPECT_EQ(Keychain::copyMatching(alice, &read), keychain::StatusItemNotFound);  // gone from the file too
}

}  // namespace
