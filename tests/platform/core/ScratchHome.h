#pragma once
// A fresh, empty home folder for one test, with HOME and the XDG base
// directories pointing inside it; removed again (and the environment put
// back) when the test ends.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/core/ScopedEnvironment.h"

class ScratchHome {
public:
    ScratchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-home-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        environment_.set("HOME", path_);
        environment_.set("XDG_CONFIG_HOME", path_ + "/config");
        environment_.set("XDG_CACHE_HOME", path_ + "/cache");
        environment_.set("XDG_DATA_HOME", path_ + "/data");
    }
    ~ScratchHome() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const std::string& path() const { return path_; }
    ScopedEnvironment& environment() { return environment_; }

private:
    std::string path_;
    ScopedEnvironment environment_;
};
