/*
 * Stores image bytes in one file per URL under the caches directory, in a folder named by the
 * digest of the URL's text, and keeps a user-default table from URL text to expiry date.
 * setImageData writes the file, then posts setExpirationDate to the main queue. purgeExpiredItems
 * runs on the background and terminate notifications, which the constructor starts observing; it
 * unlinks the files whose dates have passed and writes back the remaining entries. Paths are
 * rebuilt from the URL on every call, so the readers, the writer and the purges agree only through
 * absolutePathForURL.
 */
#include "libs/remoteimage/RIDiskImageCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "libs/remoteimage/RIDigest.h"
#include "libs/remoteimage/RIImageDecoding.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/ui/core/Application.h"

CORE_DEFINE_CLASS(RIDiskImageCache, core::Object, [](core::ClassBuilder<RIDiskImageCache>& c) { c.noFactory(); })

namespace {

// Errors of file operations carry the system's error number.
constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
// The longest file name the file systems we run on accept.
constexpr std::size_t kMaximumFileNameLength = 255;

// The message names the action, the path and the system's text for the number, such as "cannot
// write /a/b: No such file or directory" for ENOENT.
core::ErrorPtr posixError(int number, const std::string& what, const std::string& path) {
    return core::Error::make(kPOSIXErrorDomain, number, what + " " + path + ": " + std::strerror(number));
}

// A failed stat (a missing path) and a path that is no folder both answer false, and the caller
// then creates the folder.
bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

RIDiskImageCache::RIDiskImageCache() {
    auto& center = core::NotificationCenter::defaultCenter();
    // The handlers capture this; the tokens are kept so that the destructor can remove both
    // observers.
    terminateToken_ = center.addObserver(ui::ApplicationWillTerminateNotification, nullptr,
                                         [this](const core::Notification&) { willTerminate(); });
    backgroundToken_ = center.addObserver(ui::ApplicationDidEnterBackgroundNotification, nullptr,
                                          [this](const core::Notification&) { didEnterBackground(); });
}

RIDiskImageCache::~RIDiskImageCache() {
    auto& center = core::NotificationCenter::defaultCenter();
    center.removeObserver(terminateToken_);
    center.removeObserver(backgroundToken_);
}

std::string RIDiskImageCache::cachesDirectory() {
    // Read on every call: the folder follows $XDG_CACHE_HOME, which each
    // test points into a home of its own.
    std::string directory = core::Paths::cachesDirectory();
    // An empty directory would put every cache path at the file system root, as
    // "/<digest>/<name>".
    CORE_ASSERT(!directory.empty(), "failed to acquire cache directory");
    return directory;
}

std::string RIDiskImageCache::fileNameForURL(const core::URL& url) {
    // A URL whose last component is ".." gets the name "image", so the path cannot climb out of
    // its digest folder.
    std::string name = url.lastPathComponent();
    bool unsafe = name.empty() || name == "/" || name == "." || name == ".." || name.find('/') != std::string::npos ||
                  name.find('\0') != std::string::npos || name.size() > kMaximumFileNameLength;
    return unsafe ? std::string(FallbackFileName) : name;
}

std::string RIDiskImageCache::absolutePathForURL(const core::URL& url) const {
    // For a URL ending in /a/media.jpg this gives <caches>/<40 hex digits of the full URL
    // text>/media.jpg; because the digest covers the whole text, query included, two URLs with the
    // same file name get separate folders.
    return cachesDirectory() + "/" + ri_sha1(url.absoluteString()) + "/" + fileNameForURL(url);
}

bool RIDiskImageCache::hasImageForURL(const core::URL& url) const {
    struct stat info {};
    // S_ISREG rejects a folder of that name, so only a regular file counts.
    return ::stat(absolutePathForURL(url).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<core::Data> RIDiskImageCache::imageDataForURL(const core::URL& url) const {
    auto bytes = core::Paths::readFile(absolutePathForURL(url));
    if (!bytes) return std::nullopt;
    // Copies the file's bytes into core::Data; gives nullopt when readFile gives nothing.
    return core::Data(bytes->begin(), bytes->end());
}

gfx::ImagePtr RIDiskImageCache::imageForURL(const core::URL& url, gfx::Size shownPixels) const {
    auto bytes = core::Paths::readFile(absolutePathForURL(url));
    if (!bytes) return nullptr;
    // Decoding goes through RIImageDecoding, so it shares the process-wide pool and budgets, and
    // bytes that are no PNG or JPEG give null.
    return RIImageDecoding::imageFromData(bytes->data(), bytes->size(), shownPixels);
}

bool RIDiskImageCache::setImageData(const core::Data& data, const core::URL& url,
                                    std::optional<core::Date> expirationDate, core::ErrorPtr* error) {
    const std::string path = absolutePathForURL(url);
    // Everything before the last '/' is the digest folder, since the file name never holds '/'.
    const std::string directory = path.substr(0, path.rfind('/'));
    bool written = false;
    bool attempt = true;
    if (!isDirectory(directory) && !core::Paths::createDirectories(directory)) {
        // errno is read at once, before any further call can change it.
        int number = errno;
        if (error) {
            *error = posixError(number, "cannot create the folder", directory);
            // A folder failure skips the write only when an error pointer was passed; without one,
            // the write is still tried and its result answered.
            attempt = false;
        }
    }
    if (attempt) {
        std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
        // An atomic write means a reader sees either the old file or the whole new one.
        written = core::Paths::writeFileAtomically(path, bytes);
        if (!written && error) *error = posixError(errno, "cannot write", path);
    }
    // The expiry is recorded even for a failed write, so that the entry is
    // dropped at its date by the purge.
    auto self = std::static_pointer_cast<RIDiskImageCache>(ref());
    // self keeps the cache alive until the block runs; url and the date are captured by value, so
    // the block does not depend on the caller's objects.
    core::DispatchQueue::main().async([self, expirationDate, url] { self->setExpirationDate(expirationDate, url); });
    return written;
}

bool RIDiskImageCache::removeImageForURL(const core::URL& url) {
    // Only the file is unlinked; its folder and its expiry entry stay.
    return ::unlink(absolutePathForURL(url).c_str()) == 0;
}

void RIDiskImageCache::setExpirationDate(std::optional<core::Date> expirationDate, const core::URL& url) {
    // nullopt leaves any earlier entry for the URL untouched, so a write without a date keeps the
    // old expiry.
    if (!expirationDate) return;
    auto defaults = core::UserDefaults::standardUserDefaults();
    // Read, change and write back the whole dictionary; setImageData calls this on the main queue,
    // which keeps its own updates from interleaving.
    core::Dictionary table = defaults->dictionaryForKey(ExpirationDefaultsKey).value_or(core::Dictionary{});
    // The key is the URL's full text, which removeFileForURLString later parses back into a URL.
    table.set(core::Value(url.absoluteString()), core::Value(*expirationDate));
    defaults->setObject(core::Value(std::move(table)), ExpirationDefaultsKey);
}

void RIDiskImageCache::removeFileForURLString(const std::string& urlString) const {
    // Parsing the key back gives the same digest and file name that the write used.
    auto url = core::URL::parse(urlString);
    if (!url) {
        CORE_LOG("failed to remove item for %@ with error %@", urlString, "not a URL");
        return;
    }
    std::string path = absolutePathForURL(*url);
    // Files only: a purge never removes a folder.
    if (::unlink(path.c_str()) != 0) {
        int number = errno;
        CORE_LOG("failed to remove item at path %@ with error %@", path,
                 posixError(number, "cannot remove", path)->localizedDescription());
    }
}

void RIDiskImageCache::purgeExpiredItems() {
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto stored = defaults->dictionaryForKey(ExpirationDefaultsKey);
    // synchronize runs even without a table, so the defaults are saved at each background and
    // terminate.
    if (!stored) {
        defaults->synchronize();
        return;
    }
    const core::Dictionary& table = *stored;
    const core::Date now = core::Date::now();
    core::Dictionary kept;
    for (const auto& [key, date] : table) {
        // An entry that is not a URL text with a date cannot be honoured: it
        // counts as expired.
        bool expired = !key.isString() || !date.isDate() || date.date() < now;
        if (!expired) {
            kept.set(key, date);
            continue;
        }
        if (key.isString()) removeFileForURLString(key.string());
    }
    // The table is replaced by kept, so every expired entry disappears even when its unlink
    // failed.
    defaults->setObject(core::Value(std::move(kept)), ExpirationDefaultsKey);
    defaults->synchronize();
}

void RIDiskImageCache::purge() {
    auto defaults = core::UserDefaults::standardUserDefaults();
    core::Dictionary table = defaults->dictionaryForKey(ExpirationDefaultsKey).value_or(core::Dictionary{});
    // Every entry's file is removed whatever its date; non-string keys are skipped.
    for (const auto& [key, date] : table) {
        if (key.isString()) removeFileForURLString(key.string());
    }
    // The whole table goes; no synchronize follows here.
    defaults->removeObjectForKey(ExpirationDefaultsKey);
}

// Termination runs the same expiry purge as entering the background.
void RIDiskImageCache::willTerminate() { purgeExpiredItems(); }

void RIDiskImageCache::didEnterBackground() { purgeExpiredItems(); }
