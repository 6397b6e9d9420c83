#pragma once
// core::Bundle: a folder of resources. The main bundle is the program's
// `resources/` folder; other bundles are ".bundle" folders found inside it
// ("Environments.bundle") and opened by path.
//
// A bundle answers where its resources are, its Info dictionary (the file
// "Info.json") and its localised texts, read from string tables
// ("<table>.strings", see StringTable.h) in the folder of the preferred
// language ("fr.lproj") and then in the bundle's own folder.
//
//   auto environments = core::Bundle::mainBundle()->pathForResource("Environments", "bundle");
//   std::string title = CORE_LOCALIZED("En direct");

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/files/StringTable.h"
#include "platform/core/formats/URL.h"
#include "platform/core/objects/Value.h"

namespace core {

class Bundle {
    struct PrivateTag {};

public:
    // The program's resources: the folder named by $KESTREL_RESOURCES, else
    // the first `resources/` folder found beside the executable or above it.
    // Found once per process. When there is none, the main bundle is an
    // empty bundle that finds nothing (and the log says so once).
    static std::shared_ptr<Bundle> mainBundle();
    // The bundle of the folder at `path`; null when that is no folder. One
    // path gives one instance for as long as someone holds it.
    static std::shared_ptr<Bundle> bundleWithPath(std::string_view path);

    Bundle(PrivateTag, std::string path);
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    // The folder's absolute path (empty for a main bundle that was not found).
    const std::string& bundlePath() const noexcept { return path_; }

    // The path of the resource "<name>.<type>" (or `name` alone when `type`
    // is empty), in `inDirectory` under the bundle's folder, then in the
    // preferred language's folder; nullopt when missing. A name, type or
    // directory that would leave the bundle ("..", an absolute path, a "/"
    // in the name) finds nothing. Folders count as resources ("x.bundle").
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view inDirectory = {}) const;
    std::optional<URL> URLForResource(std::string_view name, std::string_view type,
                                      std::string_view inDirectory = {}) const;
    // The paths of the files of `type` directly in `inDirectory` (the
    // bundle's folder when empty), sorted by name.
    std::vector<std::string> pathsForResourcesOfType(std::string_view type, std::string_view inDirectory = {}) const;

    // The dictionary of "Info.json"; empty when the file is missing or is no
    // JSON object (the latter is logged). Read once.
    const Dictionary& infoDictionary() const;
    Value objectForInfoDictionaryKey(std::string_view key) const;

    // The running application's name as a person reads it: the one the
    // program gave (several programs share one resources folder), else the
    // main bundle's "CFBundleDisplayName". An empty name restores the latter.
    static std::string applicationDisplayName();
    static void setApplicationDisplayName(std::string name);

    // The text for `key` in `table` (".strings" files, see the class comment).
    // A missing key gives `defaultValue` when it is non-empty, else the key.
    // Each table file is read once; a malformed one logs one line and keeps
    // the entries before the fault.
    std::string localizedString(std::string_view key, std::string_view defaultValue = {},
                                std::string_view table = "Localizable") const;

    // The language folders ("fr.lproj") this bundle reads, most preferred
    // first: the first of the user's languages ($LANGUAGE, then $LANG) that
    // the bundle has, else French, the application's own language.
    std::vector<std::string> localizationFolders() const;

private:
    std::string path_;

    mutable std::once_flag infoOnce_;
    mutable Dictionary info_;

    mutable std::mutex tablesMutex_;
    mutable std::map<std::string, std::shared_ptr<const StringTable>, std::less<>> tables_;  // by file path

    std::shared_ptr<const StringTable> tableAtPath(const std::string& path) const;
};

}  // namespace core

// The main bundle's text for `key` in its "Localizable" table.
#define CORE_LOCALIZED(key) (::core::Bundle::mainBundle()->localizedString((key)))
