#include "platform/keychain/FileKeychainStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/core/formats/Base64.h"
#include "platform/core/files/Paths.h"

namespace keychain {

namespace {

// The first line of the file; a file that starts otherwise is not ours and
// is never overwritten.
constexpr std::string_view kFileHeader = "kestrel-keychain 1";
constexpr const char* kFileName = "items";
constexpr const char* kLockName = "lock";
constexpr const char* kAccessibleAfterFirstUnlock = "after-first-unlock";

struct Item {
    std::string service;
    std::string account;
    std::string accessible;
    Data data;
};

// Threads of this process take this mutex; other processes are kept out by
// the advisory lock on the lock file.
std::mutex& processMutex() {
    static std::mutex mutex;
    return mutex;
}

constexpr char kFieldMarker = '.';

std::string encode(const void* bytes, std::size_t size) {
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    return kFieldMarker + core::base64Encode(Data(begin, begin + size));
}

std::optional<Data> decode(const std::string& field) {
    if (field.empty() || field[0] != kFieldMarker) return std::nullopt;
    return core::base64Decode(std::string_view(field).substr(1));
}

std::optional<std::string> decodeText(const std::string& text) {
    auto data = decode(text);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

// Creates `path` with mode 0700 when missing; tightens an existing directory
// of ours that others could read. Fails on anything that is not a plain
// directory owned by the user (a symbolic link planted there, for example).
bool ensurePrivateDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

bool ensureParentDirectories(const std::string& path) {
    // Every missing level is created private: nothing else lives there yet.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Holds the cross-process lock for one read-change-write cycle.
class FileLock {
public:
    explicit FileLock(const std::string& directory) {
        std::string path = directory + "/" + kLockName;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads every item. A missing file is an empty keychain.
Status readItems(const std::string& directory, std::vector<Item>& items) {
    std::string path = directory + "/" + kFileName;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? StatusSuccess : StatusIO;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return StatusIO;
    }
    if ((st.st_mode & 0077) != 0) ::fchmod(fd, 0600);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (n < 0) return StatusIO;

    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kFileHeader) return StatusDecode;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string service, account, accessible, data;
        if (!(fields >> service >> account >> accessible >> data)) return StatusDecode;
        auto serviceText = decodeText(service);
        auto accountText = decodeText(account);
        auto bytes = decode(data);
        if (!serviceText || !accountText || !bytes) return StatusDecode;
        items.push_back(Item{*serviceText, *accountText, accessible, std::move(*bytes)});
    }
    return StatusSuccess;
}

Status writeItems(const std::string& directory, const std::vector<Item>& items) {
    std::string text(kFileHeader);
    text += '\n';
    for (const Item& item : items) {
        // Each field is base64 behind a marker, so that an empty field still
        // leaves a word on the line and any byte of a name or secret survives.
        text += encode(item.service.data(), item.service.size()) + " ";
        text += encode(item.account.data(), item.account.size()) + " ";
        text += item.accessible + " ";
        text += encode(item.data.data(), item.data.size()) + "\n";
    }

    if (!core::Paths::writeFileAtomically(directory + "/" + kFileName, text)) return StatusIO;
    return StatusSuccess;
}

bool matches(const Item& item, const Query& query) {
    return item.service == query.service && item.account == query.account;
}

// Runs `change` over the items under both locks and writes them back when it
// answers success and says it changed something.
template <class Change>
Status modify(Change&& change) {
    std::lock_guard guard(processMutex());
    std::string directory = FileKeychainStore::directoryPath();
    if (directory.empty() || !ensureParentDirectories(directory) || !ensurePrivateDirectory(directory))
        return StatusNotAvailable;
    FileLock lock(directory);
    if (!lock.held()) return StatusIO;
    std::vector<Item> items;
    if (Status status = readItems(directory, items); status != StatusSuccess) return status;
    bool changed = false;
    Status status = change(items, changed);
    if (status == StatusSuccess && changed) status = writeItems(directory, items);
    return status;
}

}  // namespace

std::string FileKeychainStore::directoryPath() {
    std::string data = core::Paths::dataDirectory(false);
    return data.empty() ? data : data + "/keychain";
}

Status FileKeychainStore::copyMatching(const Query& query, Data* data) {
    return modify([&](std::vector<Item>& items, bool&) {
        for (const Item& item : items) {
            if (matches(item, query)) {
                if (data) *data = item.data;
                return StatusSuccess;
            }
        }
        return StatusItemNotFound;
    });
}

Status FileKeychainStore::add(const Query& query, const Data& data, Accessibility) {
    return modify([&](std::vector<Item>& items, bool& changed) {
        for (const Item& item : items) {
            if (matches(item, query)) return StatusDuplicateItem;
        }
        items.push_back(Item{query.service, query.account, kAccessibleAfterFirstUnlock, data});
        changed = true;
        return StatusSuccess;
    });
}

Status FileKeychainStore::update(const Query& query, const Data& data) {
    return modify([&](std::vector<Item>& items, bool& changed) {
        for (Item& item : items) {
            if (matches(item, query)) {
                item.data = data;
                changed = true;
                return StatusSuccess;
            }
        }
        return StatusItemNotFound;
    });
}

Status FileKeychainStore::remove(const Query& query) {
    return modify([&](std::vector<Item>& items, bool& changed) {
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (matches(*it, query)) {
                items.erase(it);
                changed = true;
                return StatusSuccess;
            }
        }
        return StatusItemNotFound;
    });
}

}  // namespace keychain
