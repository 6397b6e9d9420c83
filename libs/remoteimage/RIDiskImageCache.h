#pragma once
// RIDiskImageCache: the process-wide cache of downloaded image files.
//
// Where: one folder per URL inside the caches directory
// (core::Paths::cachesDirectory(), $XDG_CACHE_HOME/<application folder>), named by
// the digest of the URL's text (ri_sha1), holding one file with the bytes as
// they came, named by the URL's last path component:
//
//   ~/.cache/kestrel-radio/<40 hex digits>/media.jpg
//
// A last path component that could name anything but a file of that folder
// (empty, "/", ".", "..", one holding "/" or NUL, or one too long for a file
// name) is replaced by FallbackFileName, so a path never leaves the URL's
// own folder.
//
// Expiry: the user default "rez.azivizivuvuzav.RIDiskImageCache.expiration"
// maps each URL's text to its expiry date. A file past its date is still
// found and used until the application goes to the background or
// terminates, when purgeExpiredItems removes it. Files whose date was never
// recorded are never purged.
//
// File operations run on the controllers' queues and on the main thread;
// the expiry table is changed on the main queue only.

#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/formats/Date.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"
#include "platform/core/formats/URL.h"
#include "platform/core/objects/Value.h"
#include "platform/gfx/Image.h"

class RIDiskImageCache : public core::Object, public core::Singleton<RIDiskImageCache> {
    CORE_OBJECT(RIDiskImageCache)
public:
    // The user default holding the expiry table.
    static constexpr const char* ExpirationDefaultsKey = "rez.azivizivuvuzav.RIDiskImageCache.expiration";
    // The file name used where the URL's last path component is unsafe.
    static constexpr const char* FallbackFileName = "image";

    static const core::Ref<RIDiskImageCache>& sharedCache() { return sharedInstance(); }
    ~RIDiskImageCache() override;

    // The file of `url`: caches directory / digest / file name.
    std::string absolutePathForURL(const core::URL& url) const;
    // The name the file of `url` gets inside its folder.
    static std::string fileNameForURL(const core::URL& url);

    // Whether the file of `url` exists, whatever its expiry.
    bool hasImageForURL(const core::URL& url) const;
    // The file of `url` decoded (RIImageDecoding, for `shownPixels`); null
    // when it is missing or no image.
    gfx::ImagePtr imageForURL(const core::URL& url, gfx::Size shownPixels = {}) const;
    // The file's bytes; nullopt when it is missing.
    std::optional<core::Data> imageDataForURL(const core::URL& url) const;

    // Writes `data` as the file of `url` (atomically) and, whatever the
    // outcome, records `expirationDate` for it on the main queue. Answers
    // whether the file was written; a failure fills `error` when given. When
    // the folder cannot be made and an error is asked for, nothing is
    // written.
    bool setImageData(const core::Data& data, const core::URL& url, std::optional<core::Date> expirationDate,
                      core::ErrorPtr* error = nullptr);
    // Removes the file of `url` (one that does not decode, say); its expiry
    // entry stays until the purge or the next write. Answers whether a file
    // was removed.
    bool removeImageForURL(const core::URL& url);
    // Records the expiry date of `url` in the user defaults; none: nothing.
    void setExpirationDate(std::optional<core::Date> expirationDate, const core::URL& url);

    // Removes the files whose date has passed and their entries, then saves
    // the user defaults. Emptied folders stay.
    void purgeExpiredItems();
    // Removes the file of every entry and the whole table.
    void purge();
    void willTerminate();
    void didEnterBackground();

private:
    friend class core::Singleton<RIDiskImageCache>;
    RIDiskImageCache();

    static std::string cachesDirectory();
    void removeFileForURLString(const std::string& urlString) const;

    core::NotificationCenter::Token terminateToken_{};
    core::NotificationCenter::Token backgroundToken_{};
};
