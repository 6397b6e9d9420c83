#pragma once
// net::CurlMulti: the one libcurl multi handle of the process, driven by the
// main GLib context. Its sockets are watched and its timer is kept by GLib
// sources on g_main_context_default(), which is the context that
// core::RunLoop turns; so every transfer advances, and every completion is
// reported, on the main thread while its loop runs. Nothing blocks: a
// transfer is only ever moved on when its socket is ready or its timer is due.
//
// Internal to platform/net: only the library's own sources include it.

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/core/threads/ThreadChecker.h"

namespace net {

class CurlMulti {
public:
    using Done = std::function<void(CURLcode result)>;

    // The engine of the process, created on first use on the main thread and
    // never destroyed (transfers may still be under way when the process ends).
    static CurlMulti& shared();

    // Starts a prepared easy handle; `done` runs once when it ends, after
    // the handle has left the multi handle. The caller keeps the easy handle.
    void add(CURL* easy, Done done);
    // Takes a transfer out without calling its `done`.
    void remove(CURL* easy);

    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

private:
    CurlMulti();

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    void watchSocket(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void reportFinished();
    void assertOwnerThread() const;

    CURLM* multi_ = nullptr;
    struct Transfer {
        std::uint64_t serial;  // tells a handle apart from a later one at the same address
        Done done;
    };
    std::unordered_map<CURL*, Transfer> transfers_;
    std::uint64_t nextSerial_ = 1;
    std::unordered_map<curl_socket_t, unsigned> watches_;  // GLib source ids
    unsigned timer_ = 0;
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};

}  // namespace net
