#pragma once
// Deployment settings (environment variables) for one test, put back when it
// ends. Each test already runs in its own temporary home (tests/support);
// this also points the keychain at its file form inside that home.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class ScopedSettings {
public:
    ScopedSettings() { set("KESTREL_KEYCHAIN", "file"); }
    ~ScopedSettings() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    // Sets an environment variable for the test; nullopt unsets it.
    void set(const std::string& name, std::optional<std::string> value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};
