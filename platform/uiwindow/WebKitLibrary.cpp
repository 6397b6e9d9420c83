#include "platform/uiwindow/WebKitLibrary.h"

#include <dlfcn.h>

#include <atomic>

#include "platform/core/diagnostics/Log.h"

namespace ui {

namespace {

std::string& fileToLoad() {
    static std::string name = WebKitLibrary::fileName;
    return name;
}

// Set by the load, which may run on a thread of its own (the warm-up).
std::atomic<bool>& loadTried() {
    static std::atomic<bool> tried = false;
    return tried;
}

struct Loaded {
    WebKitLibrary functions;
    bool ok = false;
    std::string reason;
};

Loaded loadOnce() {
    Loaded loaded;
    // RTLD_LOCAL: nothing else in the process sees WebKit's symbols; they
    // are reached through this handle only. Never closed.
    const std::string& file = fileToLoad();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        loaded.reason = "the web engine could not be loaded: " + (error ? std::string(error) : file);
        return loaded;
    }
#define KESTREL_WEBKIT_RESOLVE(name)                                                      \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));    \
    if (!loaded.functions.name) {                                                         \
        loaded.reason = "the web engine could not be loaded: " + file + " has no " #name; \
        return loaded;                                                                    \
    }
    KESTREL_WEBKIT_FUNCTIONS(KESTREL_WEBKIT_RESOLVE)
#undef KESTREL_WEBKIT_RESOLVE
    loaded.ok = true;
    return loaded;
}

}  // namespace

const WebKitLibrary* WebKitLibrary::load(std::string* reason) {
    static const Loaded loaded = [] {
        loadTried() = true;
        Loaded result = loadOnce();
        if (!result.ok) CORE_LOG("%@", result.reason);
        return result;
    }();
    if (!loaded.ok && reason) *reason = loaded.reason;
    return loaded.ok ? &loaded.functions : nullptr;
}

bool WebKitLibrary::setFileNameForTesting(std::string name) {
    if (loadTried()) return false;
    fileToLoad() = std::move(name);
    return true;
}

}  // namespace ui
