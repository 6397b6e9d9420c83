/*
 * Finds resource folders and answers lookups in them: locateMainBundle picks the main folder once,
 * bundleWithPath hands out one shared Bundle per canonical path through a process-wide registry of
 * weak pointers, and each Bundle resolves files, its Info dictionary and localised texts against
 * its folder. Language choice flows from the environment ($LANGUAGE, $LANG) through
 * localizationFolders, which pathForResource, localizedString and localeIdentifierForBundle all
 * consult on each call. The Info dictionary is parsed once per bundle under a once_flag, and
 * string tables are parsed once per file path into a cache guarded by tablesMutex_. An empty
 * bundle path makes every lookup find nothing.
 */
#include "platform/core/files/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/core/formats/DateFormatter.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"

namespace fs = std::filesystem;

namespace core {

namespace {

constexpr std::string_view kInfoFileName = "Info.json";
constexpr std::string_view kStringTableExtension = ".strings";
constexpr std::string_view kLocalizationExtension = ".lproj";
// The application's own language: its texts are written in French, so a
// user whose languages the bundle lacks reads French.
constexpr std::string_view kDevelopmentLanguage = "fr";

// One file or folder name: never a way out of the folder it is looked up in.
bool isPlainName(std::string_view name) {
    // Rejects the embedded NUL as well as "/", so the name cannot be cut short or split into path
    // steps when handed to the file system.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A relative folder path inside a bundle ("templates/article"): no absolute
// path and no "." or ".." step, so it cannot climb out of the bundle.
bool isInsidePath(std::string_view path) {
    // An empty path means the bundle's own folder, so it is accepted.
    if (path.empty()) return true;
    if (path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The loop runs while start <= size so the last part after the final "/" is checked too;
    // "a/../b" fails on its middle part, while "a//b" or a trailing "/" only give empty parts,
    // which pass.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// "fr_FR.UTF-8@euro" -> "fr_FR"; "C" and "POSIX" name no language.
std::string languageOfLocale(std::string_view locale) {
    // Cuts at the first "." or "@", dropping the encoding and modifier.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return {};
    return std::string(locale);
}

// The user's languages, most preferred first: $LANGUAGE (a colon-separated
// list) and then $LANG, read on every call.
std::vector<std::string> preferredLanguages() {
    std::vector<std::string> languages;
    auto add = [&](std::string_view locale) {
        std::string language = languageOfLocale(locale);
        if (!language.empty()) languages.push_back(std::move(language));
    };
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            std::size_t colon = rest.find(':');
            add(rest.substr(0, colon));
            // A trailing colon leaves an empty entry, which languageOfLocale turns into nothing to
            // add.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (const char* lang = std::getenv("LANG")) add(lang);
    return languages;
}

std::string locateMainBundle() {
    // An empty $KESTREL_RESOURCES counts as unset and the executable's location is searched
    // instead.
    if (const char* configured = std::getenv("KESTREL_RESOURCES"); configured && *configured) {
        if (isDirectory(configured)) return fs::canonical(configured).string();
        CORE_LOG("KESTREL_RESOURCES names no folder: %@", configured);
    }
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Walks from the executable's folder up to the root, taking the nearest ancestor that has
        // a "resources" folder, e.g. /opt/app/bin/app finds /opt/app/bin/resources before
        // /opt/app/resources.
        for (fs::path dir = executable.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (isDirectory(dir / "resources")) return fs::canonical(dir / "resources").string();
            // The root's parent is the root itself, so without this check the loop would never end
            // there.
            if (dir == dir.root_path()) break;
        }
    }
    CORE_LOG("no resources folder beside %@: the main bundle is empty", executable.string());
    return {};
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Bundle>, std::less<>> bundles;  // by canonical path
};

Registry& registry() {
    // Allocated and leaked on purpose so the map and mutex outlive static destructors.
    static Registry* r = new Registry;  // never destroyed: bundles may be asked for during exit
    return *r;
}

}  // namespace

Bundle::Bundle(PrivateTag, std::string path) : path_(std::move(path)) {}

std::shared_ptr<Bundle> Bundle::mainBundle() {
    // Never destroyed, like the registry: code that runs during exit may still read texts.
    static const auto* main = new std::shared_ptr<Bundle>([] {
        std::string path = locateMainBundle();
        // The found folder goes through the registry, so bundleWithPath on the same folder later
        // returns this same instance.
        std::shared_ptr<Bundle> bundle = path.empty() ? nullptr : bundleWithPath(path);
        return bundle ? bundle : std::make_shared<Bundle>(PrivateTag{}, std::string());
    }());
    return *main;
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(std::string_view path) {
    std::error_code ec;
    // Canonicalising first makes "res/./x" and a symlink to it share one registry slot and one
    // Bundle.
    fs::path canonical = fs::canonical(fs::path(path), ec);
    if (ec || !isDirectory(canonical)) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // operator[] creates an empty slot for a new path; a slot whose Bundle was released locks to
    // null and is refilled with a fresh instance.
    std::weak_ptr<Bundle>& slot = r.bundles[canonical.string()];
    std::shared_ptr<Bundle> bundle = slot.lock();
    if (!bundle) {
        bundle = std::make_shared<Bundle>(PrivateTag{}, canonical.string());
        slot = bundle;
    }
    return bundle;
}

// Returns at most one folder: the first candidate of the first preferred language that exists,
// else the French folder, else none.
std::vector<std::string> Bundle::localizationFolders() const {
    if (path_.empty()) return {};
    auto has = [&](std::string_view language) {
        std::string folder = std::string(language) + std::string(kLocalizationExtension);
        return isPlainName(folder) && isDirectory(fs::path(path_) / folder) ? folder : std::string();
    };
    for (const std::string& language : preferredLanguages()) {
        // "fr_FR" is looked for as itself, in the "fr-FR" spelling, then as "fr".
        std::string dashed = language;
        std::replace(dashed.begin(), dashed.end(), '_', '-');
        // Strips the region: "fr_FR" and "fr-FR" both give "fr", and "de" stays "de".
        std::string base = language.substr(0, language.find_first_of("_-"));
        for (const std::string& candidate : {language, dashed, base}) {
            if (std::string folder = has(candidate); !folder.empty()) return {folder};
        }
    }
    if (std::string folder = has(kDevelopmentLanguage); !folder.empty()) return {folder};
    return {};
}

std::string localeIdentifierForBundle(const Bundle& bundle) {
    std::string language;
    if (std::vector<std::string> folders = bundle.localizationFolders(); !folders.empty())
        language = folders.front().substr(0, folders.front().size() - kLocalizationExtension.size());
    if (language.empty()) {
        const Value& region = bundle.infoDictionary().get("CFBundleDevelopmentRegion");
        if (region.isString()) language = region.string();
    }
    if (language.empty()) language = kDevelopmentLanguage;
    std::replace(language.begin(), language.end(), '-', '_');
    std::string base = language.substr(0, language.find('_'));
    if (language != base) return language;  // the folder names a region of its own ("fr_CA.lproj")
    // For a bare language, borrows the region from the first preferred locale of that language:
    // folder "fr.lproj" with $LANG=fr_BE.UTF-8 gives "fr_BE"; with no such locale the result stays
    // "fr".
    for (std::string preferred : preferredLanguages()) {
        std::replace(preferred.begin(), preferred.end(), '-', '_');
        // Requires a "_" right after the base so that "fr" does not match a language such as
        // "fro".
        if (preferred.size() > base.size() && preferred.starts_with(base) && preferred[base.size()] == '_')
            return preferred;
    }
    return language;
}

std::string currentLocaleIdentifier() { return localeIdentifierForBundle(*Bundle::mainBundle()); }

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view inDirectory) const {
    if (path_.empty()) return std::nullopt;
    // Accepts the type with or without its leading dot: "json" and ".json" both give
    // "<name>.json".
    if (!type.empty() && type.front() == '.') type.remove_prefix(1);
    std::string fileName(name);
    if (!type.empty()) fileName += "." + std::string(type);
    // Checking the combined name as well rejects a "/" or NUL that arrives through the type.
    if (!isPlainName(name) || !isPlainName(fileName) || !isInsidePath(inDirectory)) return std::nullopt;

    // The bundle's own folder first, then the language folder, so that a
    // resource every language shares is never shadowed by accident.
    std::vector<std::string> folders{std::string()};
    for (std::string& folder : localizationFolders()) folders.push_back(std::move(folder));
    for (const std::string& folder : folders) {
        fs::path candidate = fs::path(path_);
        if (!folder.empty()) candidate /= folder;
        if (!inDirectory.empty()) candidate /= fs::path(inDirectory);
        candidate /= fileName;
        std::error_code ec;
        // exists is true for folders too, which is how "Environments.bundle" is found as a
        // resource.
        if (fs::exists(candidate, ec)) return candidate.lexically_normal().string();
    }
    return std::nullopt;
}

std::optional<URL> Bundle::URLForResource(std::string_view name, std::string_view type,
                                          std::string_view inDirectory) const {
    std::optional<std::string> path = pathForResource(name, type, inDirectory);
    if (!path) return std::nullopt;
    return URL::fileURL(*path);
}

std::vector<std::string> Bundle::pathsForResourcesOfType(std::string_view type, std::string_view inDirectory) const {
    std::vector<std::string> paths;
    if (path_.empty() || !isInsidePath(inDirectory)) return paths;
    if (!type.empty() && type.front() == '.') type.remove_prefix(1);
    // With an empty type the suffix is empty and every entry with a non-empty name is listed,
    // folders included.
    std::string suffix = type.empty() ? std::string() : "." + std::string(type);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(path_) / fs::path(inDirectory), ec)) {
        std::string fileName = entry.path().filename().string();
        // Requiring a longer name than the suffix skips an entry named just ".json".
        if (fileName.size() > suffix.size() && fileName.ends_with(suffix))
            paths.push_back(entry.path().lexically_normal().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

const Dictionary& Bundle::infoDictionary() const {
    std::call_once(infoOnce_, [this] {
        // The once_flag still counts as run here, so a bundle without a path keeps an empty
        // dictionary for good.
        if (path_.empty()) return;
        std::string path = path_ + "/" + std::string(kInfoFileName);
        std::optional<std::string> text = Paths::readFile(path);
        if (!text) return;  // a bundle without an Info dictionary is allowed
        ErrorPtr error;
        Value info = JSON::parse(*text, &error);
        if (info.isDictionary())
            info_ = info.dictionary();
        else
            CORE_LOG("the Info dictionary %@ is no JSON object: %@", path,
                     error ? error->description() : info.typeName());
    });
    return info_;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const { return infoDictionary().get(key); }

namespace {
std::mutex& bundleDisplayNameMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& bundleDisplayNameOverride() {
    static std::string name;
    return name;
}
}  // namespace

std::string Bundle::applicationDisplayName() {
    {
        std::lock_guard lock(bundleDisplayNameMutex());
        // Returned while the lock is held, so a concurrent setter cannot change the string during
        // the copy.
        if (!bundleDisplayNameOverride().empty()) return bundleDisplayNameOverride();
    }
    auto bundle = mainBundle();
    return bundle ? bundle->objectForInfoDictionaryKey("CFBundleDisplayName").stringOr("") : std::string();
}

void Bundle::setApplicationDisplayName(std::string name) {
    std::lock_guard lock(bundleDisplayNameMutex());
    bundleDisplayNameOverride() = std::move(name);
}

std::shared_ptr<const StringTable> Bundle::tableAtPath(const std::string& path) const {
    std::lock_guard lock(tablesMutex_);
    // A cached entry is returned even for a missing file, so each path touches the disk only once.
    if (auto it = tables_.find(path); it != tables_.end()) return it->second;
    // Parsed under the lock: a table is read once even when several threads
    // ask for it at the same moment, and its fault is logged once.
    auto table = std::make_shared<StringTable>();
    std::error_code ec;
    std::optional<std::string> text;
    // A folder or missing file leaves the table empty; that empty table is still cached.
    if (fs::is_regular_file(path, ec) && (text = Paths::readFile(path))) {
        std::string error;
        *table = StringTable::parse(*text, &error);
        if (!error.empty()) CORE_LOG("malformed string table %@, %@", path, error);
    }
    tables_.emplace(path, table);
    return table;
}

std::string Bundle::localizedString(std::string_view key, std::string_view defaultValue, std::string_view table) const {
    if (table.empty()) table = "Localizable";
    std::string fileName = std::string(table) + std::string(kStringTableExtension);
    if (!path_.empty() && isPlainName(table)) {
        // The language's table first; a key it lacks is looked up in the
        // bundle's own table, which holds the texts common to all languages.
        std::vector<std::string> folders = localizationFolders();
        // The empty entry stands for the bundle's own folder, searched after the language folder.
        folders.emplace_back();
        for (const std::string& folder : folders) {
            std::string path = folder.empty() ? path_ + "/" + fileName : path_ + "/" + folder + "/" + fileName;
            // Only folder names and a plain table name go into the path, so the lookup stays
            // inside the bundle.
            if (const std::string* value = tableAtPath(path)->find(key)) return *value;
        }
    }
    // CORE_LOCALIZED("En direct") with no matching entry therefore shows "En direct" itself.
    return std::string(defaultValue.empty() ? key : defaultValue);
}

}  // namespace core
