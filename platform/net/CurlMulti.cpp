#include "platform/net/CurlMulti.h"

#include <glib-unix.h>
#include <glib.h>

#include <utility>
#include <vector>

#include "platform/core/diagnostics/Assert.h"

namespace net {

CurlMulti& CurlMulti::shared() {
    static CurlMulti* engine = new CurlMulti();
    engine->assertOwnerThread();
    return *engine;
}

CurlMulti::CurlMulti() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    CORE_ASSERT(multi_, "cannot create the HTTP engine");
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

void CurlMulti::assertOwnerThread() const {
    // The multi handle is not thread-safe and its sources live on the main
    // context: a fetch started elsewhere would race with the main loop.
    CORE_CHECK_THREAD(threadChecker_);
}

void CurlMulti::add(CURL* easy, Done done) {
    assertOwnerThread();
    transfers_[easy] = Transfer{nextSerial_++, std::move(done)};
    CURLMcode code = curl_multi_add_handle(multi_, easy);
    CORE_ASSERT(code == CURLM_OK, "cannot start a transfer: %s", curl_multi_strerror(code));
}

void CurlMulti::remove(CURL* easy) {
    assertOwnerThread();
    if (transfers_.erase(easy)) curl_multi_remove_handle(multi_, easy);
}

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    static_cast<CurlMulti*>(self)->watchSocket(socket, what);
    return 0;
}

void CurlMulti::watchSocket(curl_socket_t socket, int what) {
    if (auto it = watches_.find(socket); it != watches_.end()) {
        g_source_remove(it->second);
        watches_.erase(it);
    }
    if (what == CURL_POLL_REMOVE) return;
    unsigned condition = G_IO_ERR | G_IO_HUP;
    if (what & CURL_POLL_IN) condition |= G_IO_IN;
    if (what & CURL_POLL_OUT) condition |= G_IO_OUT;
    watches_[socket] = g_unix_fd_add(
        socket, static_cast<GIOCondition>(condition),
        [](int fd, GIOCondition ready, gpointer self) -> gboolean {
            int events = 0;
            if (ready & G_IO_IN) events |= CURL_CSELECT_IN;
            if (ready & G_IO_OUT) events |= CURL_CSELECT_OUT;
            if (ready & (G_IO_ERR | G_IO_HUP)) events |= CURL_CSELECT_ERR;
            // curl may drop or replace this watch while it acts; GLib allows
            // removing the source being dispatched, so keeping it is harmless.
            static_cast<CurlMulti*>(self)->act(fd, events);
            return G_SOURCE_CONTINUE;
        },
        this);
}

int CurlMulti::onTimer(CURLM*, long timeoutMs, void* data) {
    auto* self = static_cast<CurlMulti*>(data);
    if (self->timer_) {
        g_source_remove(self->timer_);
        self->timer_ = 0;
    }
    if (timeoutMs < 0) return 0;
    // curl must not be driven from inside its own callback: the timer only
    // schedules, and the main loop acts on a later turn.
    self->timer_ = g_timeout_add(
        static_cast<unsigned>(timeoutMs),
        [](gpointer engineData) -> gboolean {
            auto* engine = static_cast<CurlMulti*>(engineData);
            engine->timer_ = 0;
            engine->act(CURL_SOCKET_TIMEOUT, 0);
            return G_SOURCE_REMOVE;
        },
        self);
    return 0;
}

void CurlMulti::act(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    reportFinished();
}

void CurlMulti::reportFinished() {
    // Collect first, report after: a completion may start or stop other
    // transfers, which must not happen while curl's message queue is read.
    struct Finished {
        CURL* easy;
        std::uint64_t serial;
        CURLcode result;
    };
    std::vector<Finished> finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        if (auto it = transfers_.find(message->easy_handle); it != transfers_.end())
            finished.push_back({message->easy_handle, it->second.serial, message->data.result});
    }
    for (const Finished& f : finished) {
        auto it = transfers_.find(f.easy);
        if (it == transfers_.end() || it->second.serial != f.serial)
            continue;  // stopped by an earlier completion of this batch
        CURL* easy = f.easy;
        CURLcode result = f.result;
        Done done = std::move(it->second.done);
        transfers_.erase(it);
        curl_multi_remove_handle(multi_, easy);
        done(result);
    }
}

}  // namespace net
