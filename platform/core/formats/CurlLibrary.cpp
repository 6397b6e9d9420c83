// The functions of libcurl the platform calls, each forwarding to the
// library loaded at the first call (dlopen), so that the program itself
// does not link it (CurlLibrary.h). They are hidden: in a program that
// exports its symbols (a test linked with --export-dynamic), libcurl's own
// calls must not come back through them.
// The typed checks of curl.h are macros named after the functions they
// check, which these definitions would expand: they are off here.
#define CURL_DISABLE_TYPECHECK 1
#pragma GCC visibility push(hidden)
#include <curl/curl.h>
#pragma GCC visibility pop

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/formats/CurlLibrary.h"
#include "platform/core/threads/DispatchQueue.h"

namespace {

// The library's functions, found once.
struct CurlFunctions {
    // Each pointer has the exact type curl.h declares for its function, so the forwarding
    // definitions below call through it with the library's own signatures, variadic '...'
    // included.
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_free) free;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_multi_init) multiInit;
    decltype(&::curl_multi_setopt) multiSetopt;
    decltype(&::curl_multi_add_handle) multiAddHandle;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle;
    decltype(&::curl_multi_socket_action) multiSocketAction;
    decltype(&::curl_multi_info_read) multiInfoRead;
    decltype(&::curl_multi_strerror) multiStrerror;
    decltype(&::curl_share_init) shareInit;
    decltype(&::curl_share_setopt) shareSetopt;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) urlCleanup;
    decltype(&::curl_url_get) urlGet;
    decltype(&::curl_url_set) urlSet;
};

// Looks up one symbol by its C name and asserts when it is absent, so a libcurl lacking any
// function used here stops the program at load rather than at that function's first call.
template <typename F>
void curlFunction(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    CORE_ASSERT(function != nullptr, "libcurl has no function %s", name);
}

// The first caller on any thread opens the library and fills every pointer; std::call_once makes
// concurrent first callers wait until that is done, and later calls only return the filled table.
const CurlFunctions& curlLibrary() {
    static CurlFunctions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept for the process's life: nothing unloads it.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW binds all of libcurl's symbols at load, so an unresolvable dependency fails
        // here; RTLD_LOCAL keeps its symbols from resolving references of libraries loaded
        // afterwards.
        CORE_ASSERT(library != nullptr, "cannot load libcurl: %s", dlerror());
        curlFunction(library, functions.globalInit, "curl_global_init");
        curlFunction(library, functions.free, "curl_free");
        curlFunction(library, functions.easyInit, "curl_easy_init");
        curlFunction(library, functions.easyCleanup, "curl_easy_cleanup");
        curlFunction(library, functions.easySetopt, "curl_easy_setopt");
        curlFunction(library, functions.easyGetinfo, "curl_easy_getinfo");
        curlFunction(library, functions.easyStrerror, "curl_easy_strerror");
        curlFunction(library, functions.multiInit, "curl_multi_init");
        curlFunction(library, functions.multiSetopt, "curl_multi_setopt");
        curlFunction(library, functions.multiAddHandle, "curl_multi_add_handle");
        curlFunction(library, functions.multiRemoveHandle, "curl_multi_remove_handle");
        curlFunction(library, functions.multiSocketAction, "curl_multi_socket_action");
        curlFunction(library, functions.multiInfoRead, "curl_multi_info_read");
        curlFunction(library, functions.multiStrerror, "curl_multi_strerror");
        curlFunction(library, functions.shareInit, "curl_share_init");
        curlFunction(library, functions.shareSetopt, "curl_share_setopt");
        curlFunction(library, functions.slistAppend, "curl_slist_append");
        curlFunction(library, functions.slistFreeAll, "curl_slist_free_all");
        curlFunction(library, functions.url, "curl_url");
        curlFunction(library, functions.urlCleanup, "curl_url_cleanup");
        curlFunction(library, functions.urlGet, "curl_url_get");
        curlFunction(library, functions.urlSet, "curl_url_set");
    });
    return functions;
}

// The setters and getters take one argument after the option: a long, a
// curl_off_t, a pointer or a function pointer, each one word passed as an
// integer, which is handed on as it came.
void* onlyArgument(va_list arguments) { return va_arg(arguments, void*); }

}  // namespace

namespace core {

// Its own once flag keeps a second call from queueing another task; the task only calls
// curlLibrary, so a call on another thread during the load blocks in that function's call_once
// rather than loading twice.
void loadCurlInBackground() {
    static std::once_flag once;
    std::call_once(once, [] { DispatchQueue::global().async([] { curlLibrary(); }); });
}

// Loads on the calling thread; when the library is already loaded this returns at once.
void loadCurl() { curlLibrary(); }

}  // namespace core

extern "C" {

// These carry libcurl's names with C linkage, so the program's calls to curl_* functions resolve
// to them and each call first makes sure the library is loaded.
CURLcode curl_global_init(long flags) { return curlLibrary().globalInit(flags); }
void curl_free(void* p) { curlLibrary().free(p); }

CURL* curl_easy_init() { return curlLibrary().easyInit(); }
void curl_easy_cleanup(CURL* handle) { curlLibrary().easyCleanup(handle); }
// The option's value is pulled out as one pointer-sized word and passed on as the third argument
// of the library's own variadic setter, where libcurl reads it back by the type the option calls
// for.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    void* argument = onlyArgument(arguments);
    // va_end comes before the forwarded call, since the argument has already been copied out of
    // the list.
    va_end(arguments);
    return curlLibrary().easySetopt(handle, option, argument);
}
// The extra argument is where libcurl writes the requested information; its address travels the
// same way as a setter's value.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    va_list arguments;
    va_start(arguments, info);
    void* argument = onlyArgument(arguments);
    va_end(arguments);
    return curlLibrary().easyGetinfo(handle, info, argument);
}
const char* curl_easy_strerror(CURLcode code) { return curlLibrary().easyStrerror(code); }

CURLM* curl_multi_init() { return curlLibrary().multiInit(); }
CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    void* argument = onlyArgument(arguments);
    va_end(arguments);
    return curlLibrary().multiSetopt(multi, option, argument);
}
// Adding, removing and driving transfers through a multi handle pass every argument on unchanged.
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) { return curlLibrary().multiAddHandle(multi, handle); }
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    return curlLibrary().multiRemoveHandle(multi, handle);
}
CURLMcode curl_multi_socket_action(CURLM* multi, curl_socket_t socket, int mask, int* running) {
    return curlLibrary().multiSocketAction(multi, socket, mask, running);
}
CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) { return curlLibrary().multiInfoRead(multi, queued); }
const char* curl_multi_strerror(CURLMcode code) { return curlLibrary().multiStrerror(code); }

CURLSH* curl_share_init() { return curlLibrary().shareInit(); }
// Share options forward their single argument the same way as the easy and multi setters.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    void* argument = onlyArgument(arguments);
    va_end(arguments);
    return curlLibrary().shareSetopt(share, option, argument);
}

// List and URL handles made here come from the loaded library and are released by its own cleanup
// functions, forwarded just below.
curl_slist* curl_slist_append(curl_slist* list, const char* text) { return curlLibrary().slistAppend(list, text); }
void curl_slist_free_all(curl_slist* list) { curlLibrary().slistFreeAll(list); }

CURLU* curl_url() { return curlLibrary().url(); }
void curl_url_cleanup(CURLU* handle) { curlLibrary().urlCleanup(handle); }
CURLUcode curl_url_get(CURLU* handle, CURLUPart part, char** value, unsigned int flags) {
    return curlLibrary().urlGet(handle, part, value, flags);
}
CURLUcode curl_url_set(CURLU* handle, CURLUPart part, const char* value, unsigned int flags) {
    return curlLibrary().urlSet(handle, part, value, flags);
}

}  // extern "C"
