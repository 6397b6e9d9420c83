#include "platform/uiwindow/WebKitLibrary.h"

#include <gmodule.h>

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
    // The load runs on a thread of its own while GTK goes on on the main
    // thread, and two locks meet there: the dynamic loader's and GModule's.
    // GTK looks symbols up through GModule (its lock, then the loader's);
    // one of WebKit's libraries looks itself up through GModule from its
    // constructor, inside the loader's lock. Opening WebKit through GModule
    // takes GModule's lock first, as GTK does, so the two never wait on
    // each other (the constructor's lookup re-enters the lock this thread
    // holds).
    //
    // G_MODULE_BIND_LOCAL: nothing else in the process sees WebKit's
    // symbols; they are reached through this handle only. Never closed.
    const std::string& file = fileToLoad();
    GModule* module = g_module_open(file.c_str(), G_MODULE_BIND_LOCAL);
    if (!module) {
        const char* error = g_module_error();
        loaded.reason = "the web engine could not be loaded: " + (error ? std::string(error) : file);
        return loaded;
    }
    g_module_make_resident(module);
    gpointer symbol = nullptr;
#define KESTREL_WEBKIT_RESOLVE(name)                                                      \
    symbol = nullptr;                                                                     \
    if (!g_module_symbol(module, #name, &symbol) || !symbol) {                            \
        loaded.reason = "the web engine could not be loaded: " + file + " has no " #name; \
        return loaded;                                                                    \
    }                                                                                     \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(symbol);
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
