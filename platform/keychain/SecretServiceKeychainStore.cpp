/*
 * Keeps keychain items in the desktop's Secret Service through libsecret, and probes the session
 * bus to see whether such a service exists at all. Each item is found by its "service" and
 * "account" attributes under a schema named after the application folder, built once per name and
 * never freed. Lookups, stores and removals run synchronously; a failure's message goes into a
 * per-thread text and the call answers StatusNotAvailable. Add and update are a lookup followed by
 * a store, and they hold one process-wide mutex. A build without libsecret answers
 * StatusNotAvailable to every item call, and its probe answers no.
 */
#include "platform/keychain/SecretServiceKeychainStore.h"

#include <gio/gio.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/files/Paths.h"

#if KESTREL_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace keychain {

namespace {

// The well-known bus name that every Secret Service implementation owns on the session bus.
constexpr const char* kSecretServiceBusName = "org.freedesktop.secrets";
constexpr int kBusTimeoutMilliseconds = 2000;

// Asks the bus daemon one question about a name. NameHasOwner takes the name and answers (b),
// while ListActivatableNames takes nothing and answers (as), which is searched for the name. A
// failed call or a reply of another type counts as no.
bool busNameAnswers(GDBusConnection* bus, const char* method, const char* name) {
    GError* error = nullptr;
    // Only NameHasOwner begins with 'N', so the first letter decides whether the call gets an
    // argument.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    method, method[0] == 'N' ? g_variant_new("(s)", name) : nullptr, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMilliseconds, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    bool found = false;
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        found = has;
    } else if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(as)"))) {
        GVariantIter* names = nullptr;
        const gchar* entry = nullptr;
        g_variant_get(reply, "(as)", &names);
        while (!found && g_variant_iter_next(names, "&s", &entry)) found = g_strcmp0(entry, name) == 0;
        g_variant_iter_free(names);
    }
    g_variant_unref(reply);
    return found;
}

bool probeSecretService() {
#if KESTREL_HAVE_LIBSECRET
    // Without a session bus address GIO would try to start a bus of its own;
    // a machine without one has no Secret Service either.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty address is treated like a missing one.
    if (!address || !*address) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // A service that is running owns the name. One that D-Bus can start on demand is only listed
    // as activatable, so either answer counts.
    bool available = busNameAnswers(bus, "NameHasOwner", kSecretServiceBusName) ||
                     busNameAnswers(bus, "ListActivatableNames", kSecretServiceBusName);
    g_object_unref(bus);
    return available;
#else
    return false;
#endif
}

// The service's message for the last failed call of this thread. Store
// errors carry no secret; they are not logged here: the caller decides.
std::string& lastFailureText() {
    // Each thread has its own text, so a failure on one thread cannot overwrite what another
    // thread is about to log. Keychain reads it on the thread that made the refused call.
    thread_local std::string text;
    return text;
}

#if KESTREL_HAVE_LIBSECRET
// The schema's name is the application's ("org.kestrelradio.GenericPassword"
// for the folder kestrel-radio, "org.kestrelnews.GenericPassword" for
// kestrel-news): the service matches it with the items' attributes, so each
// application reads and removes only its own items, as it keeps its own
// keychain file.
std::string schemaName() {
    std::string name;
    for (char c : core::Paths::applicationFolderName())
        if (c != '-') name += c;
    return "org." + name + ".GenericPassword";
}

const SecretSchema* schema() {
    // One schema per name, never freed: libsecret reads it during each call.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<SecretSchema>> schemas;
    static std::map<std::string, std::string> names;
    std::string name = schemaName();
    std::lock_guard lock(mutex);
    auto& made = schemas[name];
    if (!made) {
        // The string lives in a std::map node, which never moves, so the pointer that the schema
        // keeps stays valid for the life of the process.
        const std::string& kept = names.emplace(name, name).first->second;
        made = std::make_unique<SecretSchema>();
        made->name = kept.c_str();
        made->flags = SECRET_SCHEMA_NONE;
        made->attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made->attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // The entry with a null name ends libsecret's attribute list.
        made->attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    }
    return made.get();
}

// Every service error becomes StatusNotAvailable. Keychain treats that as a refusal and sends the
// item to the file store.
Status failed(GError*& error) {
    lastFailureText() = error && error->message ? error->message : "no reason given";
    g_clear_error(&error);
    return StatusNotAvailable;
}

Status lookup(const Query& query, Data* data) {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", query.service.c_str(),
                                                            "account", query.account.c_str(), nullptr);
    // The error is checked first because a null value also means that no item matched.
    if (error) return failed(error);
    if (!value) return StatusItemNotFound;
    if (data) {
        gsize size = 0;
        const gchar* bytes = secret_value_get(value, &size);
        // The bytes belong to the SecretValue, so they are copied out before it is released.
        data->assign(reinterpret_cast<const std::uint8_t*>(bytes), reinterpret_cast<const std::uint8_t*>(bytes) + size);
    }
    secret_value_unref(value);
    return StatusSuccess;
}

Status store(const Query& query, const Data& data) {
    std::string label = "Kestrel Radio account " + query.service;
    // The length is passed explicitly, so data holding zero bytes is stored whole and is not cut
    // at the first zero.
    SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(data.data()), static_cast<gssize>(data.size()),
                                          "application/octet-stream");
    GError* error = nullptr;
    gboolean stored =
        secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error,
                                          "service", query.service.c_str(), "account", query.account.c_str(), nullptr);
    secret_value_unref(value);
    if (!stored) return failed(error);
    g_clear_error(&error);
    return StatusSuccess;
}
#endif

// Serialises read-then-write pairs (add, update) within the process.
std::mutex& storeMutex() {
    // This only orders threads of this process; another process using the same collection is not
    // held back.
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool SecretServiceKeychainStore::isAvailable() { return probeSecretService(); }

std::string SecretServiceKeychainStore::lastFailure() { return lastFailureText(); }

#if KESTREL_HAVE_LIBSECRET

std::optional<std::string> SecretServiceKeychainStore::reasonItCannotStore() {
    // Asked without loading the collections or opening a session: only the
    // default alias and its collection's "Locked" property are read, and
    // nothing is unlocked (which would prompt).
    GError* error = nullptr;
    // SECRET_SERVICE_NONE opens no session and loads no collections, so this step reads no secret
    // and causes no prompt.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        std::string reason = std::string("it cannot be reached: ") + (error ? error->message : "no reason given");
        g_clear_error(&error);
        return reason;
    }
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    g_object_unref(service);
    // The error is checked before the collection, because a null collection without an error only
    // means that the default alias is unset. That case is handled separately below.
    if (error) {
        std::string reason = std::string("its default collection cannot be read: ") + error->message;
        g_clear_error(&error);
        if (collection) g_object_unref(collection);
        return reason;
    }
    if (!collection) return std::string("it has no default collection");
    bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked) return std::string("its default collection is locked");
    return std::nullopt;
}

void SecretServiceKeychainStore::disconnect() { secret_service_disconnect(); }

#else

std::optional<std::string> SecretServiceKeychainStore::reasonItCannotStore() {
    return std::string("this build has no Secret Service support");
}

void SecretServiceKeychainStore::disconnect() {}

#endif

#if KESTREL_HAVE_LIBSECRET

Status SecretServiceKeychainStore::copyMatching(const Query& query, Data* data) { return lookup(query, data); }

// Storing under existing attributes would replace the item, so add looks first to answer
// StatusDuplicateItem. The mutex keeps two threads from both seeing "not found" and both storing.
Status SecretServiceKeychainStore::add(const Query& query, const Data& data, Accessibility) {
    std::lock_guard guard(storeMutex());
    Status status = lookup(query, nullptr);
    if (status == StatusSuccess) return StatusDuplicateItem;
    // A failed lookup is answered as it is, and nothing is stored.
    if (status != StatusItemNotFound) return status;
    return store(query, data);
}

Status SecretServiceKeychainStore::update(const Query& query, const Data& data) {
    std::lock_guard guard(storeMutex());
    Status status = lookup(query, nullptr);
    // A missing item answers StatusItemNotFound without storing, so Keychain can try the other
    // store instead of creating the item here.
    if (status != StatusSuccess) return status;
    // Storing under the same attributes replaces the item's secret.
    return store(query, data);
}

Status SecretServiceKeychainStore::remove(const Query& query) {
    std::lock_guard guard(storeMutex());
    GError* error = nullptr;
    // The call answers whether any matching item was removed, and that answer separates success
    // from StatusItemNotFound.
    gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", query.service.c_str(),
                                                  "account", query.account.c_str(), nullptr);
    if (error) return failed(error);
    return removed ? StatusSuccess : StatusItemNotFound;
}

#else

// isAvailable answers false in this build, so only the forced "secret-service" setting reaches
// these functions.
Status SecretServiceKeychainStore::copyMatching(const Query&, Data*) { return StatusNotAvailable; }
Status SecretServiceKeychainStore::add(const Query&, const Data&, Accessibility) { return StatusNotAvailable; }
Status SecretServiceKeychainStore::update(const Query&, const Data&) { return StatusNotAvailable; }
Status SecretServiceKeychainStore::remove(const Query&) { return StatusNotAvailable; }

#endif

}  // namespace keychain
