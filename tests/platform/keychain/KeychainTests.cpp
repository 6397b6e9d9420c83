// The keychain's two stores, the file and the Secret Service, run through the
// public calls the way the account store uses them.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/keychain/FileKeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "tests/support/RunLoopDrivers.h"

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

// The desktop store against a real Secret Service: a D-Bus session bus of the
// test's own and a keyring daemon on it, its login keyring made and unlocked
// with a password handed on its standard input. Nothing touches the desktop's
// bus or keyrings; scripts/install-deps.sh installs both daemons.
class SecretServiceKeychainTest : public testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("KESTREL_KEYCHAIN");  // the automatic choice must find the service
        startBus();
        if (HasFatalFailure()) return;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        // The process's session connection is the one the store's library
        // uses; the bus ends before the process, which must not end with it.
        GError* error = nullptr;
        sessionBus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        ASSERT_TRUE(sessionBus_) << error->message;
        g_dbus_connection_set_exit_on_close(sessionBus_, FALSE);
        startKeyring();
    }

    void TearDown() override {
        stop(keyring_);
        g_clear_object(&ownBus_);
        stop(bus_);
        if (sessionBus_) g_object_unref(sessionBus_);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("KESTREL_KEYCHAIN", "file", 1);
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

private:
    void startBus() {
        GError* error = nullptr;
        const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
        bus_ = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
        ASSERT_TRUE(bus_) << "no D-Bus daemon can start: " << error->message;
        GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(bus_));
        gchar* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
        g_object_unref(out);
        ASSERT_TRUE(line) << "the D-Bus daemon gave no address";
        address_ = line;
        g_free(line);
        ownBus_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_TRUE(ownBus_) << error->message;
    }

    void startKeyring() {
        GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDIN_PIPE);
        g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
        const gchar* argv[] = {"gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock", nullptr};
        GError* error = nullptr;
        keyring_ = g_subprocess_launcher_spawnv(launcher, argv, &error);
        g_object_unref(launcher);
        ASSERT_TRUE(keyring_) << "no keyring daemon can start (scripts/install-deps.sh installs it): "
                              << error->message;
        // The password of the login keyring, which the daemon makes (in the
        // test's home) and unlocks; the keyring becomes the default collection.
        GOutputStream* in = g_subprocess_get_stdin_pipe(keyring_);
        ASSERT_TRUE(g_output_stream_write_all(in, "test-password", 13, nullptr, nullptr, nullptr));
        g_output_stream_close(in, nullptr, nullptr);
        ASSERT_TRUE(testsupport::runUntil([&] { return defaultCollectionIsReady(); }, 60))
            << "the keyring daemon never offered a default collection";
    }

    // Whether the daemon owns the service's name and has a default
    // collection. Asked without starting anything: the bus could otherwise
    // start a second daemon of its own.
    bool defaultCollectionIsReady() {
        GVariant* owner = g_dbus_connection_call_sync(
            ownBus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr, nullptr);
        gboolean owned = FALSE;
        if (owner) {
            g_variant_get(owner, "(b)", &owned);
            g_variant_unref(owner);
        }
        if (!owned) return false;
        GVariant* reply = callService("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
                                      g_variant_new("(s)", "default"));
        if (!reply) return false;
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        bool ready = g_strcmp0(path, "/") != 0;
        g_variant_unref(reply);
        return ready;
    }

    GVariant* callService(const char* path, const char* interface, const char* method, GVariant* parameters) {
        return g_dbus_connection_call_sync(ownBus_, "org.freedesktop.secrets", path, interface, method, parameters,
                                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
    }

    void stop(GSubprocess*& process) {
        if (!process) return;
        g_subprocess_send_signal(process, SIGTERM);
        g_subprocess_wait(process, nullptr, nullptr);
        g_clear_object(&process);
    }

    GSubprocess* bus_ = nullptr;
    GSubprocess* keyring_ = nullptr;
    GDBusConnection* ownBus_ = nullptr;
    GDBusConnection* sessionBus_ = nullptr;
    std::string address_;
};

TEST_F(SecretServiceKeychainTest, ItemLifecycleLivesInTheService) {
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
    EXPECT_FALSE(std::filesystem::exists(keychain::FileKeychainStore::directoryPath() + "/items"));
}

}  // namespace
