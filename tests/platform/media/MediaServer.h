#pragma once
// A media server on 127.0.0.1 for the audio tests and the media benchmark:
//   fileURL()    an MP3 file, with its length and byte ranges, so that a
//                player can seek in it;
//   streamURL()  a live stream shaped like a radio station's: an endless
//                "audio/mpeg" answer sent chunk by chunk (chunked transfer
//                encoding, no length), repeating bare MP3 frames (no header
//                that would give a length) until the listener hangs up or
//                the server stops.
//   heldStreamURL()  the same stream, its answer held back for
//                setAnswerDelay() first: a listener can be let go of while
//                its request waits, as the answer goes out, or while the
//                stream comes in; answersSent() counts the answers begun.
//   trickleURL() the stream answered at once (200 audio/mpeg) and then
//                trickled, one byte every 0.2 s: it never has enough to
//                play; openTrickles() counts those being sent,
//                trickledBytes() the bytes sent so.
// The fixture server answers whole bodies with a fixed status, which rules
// out both byte ranges and endless answers.
//
// Header-only on purpose: the benchmark includes it without linking the
// tests' support library.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <string>
#include <thread>

namespace testsupport {

class MediaServer {
public:
    MediaServer(std::string file, std::string streamFrames) : file_(std::move(file)), frames_(std::move(streamFrames)) {
        // A listener that hangs up mid-stream must not kill the process.
        std::signal(SIGPIPE, SIG_IGN);
        server_.set_keep_alive_max_count(1);
        server_.Get(kFilePath, [this](const httplib::Request&, httplib::Response& response) {
            // The status stays unset so that the library answers a range
            // request with 206 and the range.
            response.set_content(file_, "audio/mpeg");
        });
        server_.Get(kStreamPath, [this](const httplib::Request&, httplib::Response& response) { stream(response); });
        server_.Get(kHeldStreamPath, [this](const httplib::Request&, httplib::Response& response) {
            // Counted open from the request on: a listener that hangs up
            // while its answer is held back is seen when the answer fails.
            ++streamsOpened_;
            ++openStreams_;
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerDelayMs_.load());
            while (!stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++answersSent_;
            streamBody(response);
        });
        server_.Get(kTricklePath, [this](const httplib::Request&, httplib::Response& response) {
            ++openTrickles_;
            response.set_chunked_content_provider(
                "audio/mpeg",
                [this](std::size_t offset, httplib::DataSink& sink) {
                    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                    while (!stopping_ && std::chrono::steady_clock::now() < next)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    if (stopping_ || frames_.empty()) return false;
                    ++trickledBytes_;
                    return sink.write(frames_.data() + offset % frames_.size(), 1);
                },
                [this](bool) { --openTrickles_; });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server that runs its accept loop: one stopped
        // before the loop began would then run forever. Wait for the loop.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }

    ~MediaServer() { stop(); }
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    bool isListening() const { return port_ > 0; }
    std::string fileURL() const { return baseURL() + kFilePath; }
    std::string streamURL() const { return baseURL() + kStreamPath; }
    std::string heldStreamURL() const { return baseURL() + kHeldStreamPath; }
    std::string trickleURL() const { return baseURL() + kTricklePath; }
    int openTrickles() const { return openTrickles_; }
    int trickledBytes() const { return trickledBytes_; }
    // How long heldStreamURL() holds its answer back (milliseconds).
    void setAnswerDelay(int milliseconds) { answerDelayMs_ = milliseconds; }
    int answersSent() const { return answersSent_; }
    // Streams being sent now, and streams begun since the server started.
    int openStreams() const { return openStreams_; }
    int streamsOpened() const { return streamsOpened_; }

    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

private:
    static constexpr const char* kFilePath = "/tone.mp3";
    static constexpr const char* kStreamPath = "/live.mp3";
    static constexpr const char* kHeldStreamPath = "/held/live.mp3";
    static constexpr const char* kTricklePath = "/trickle/live.mp3";

    void stream(httplib::Response& response) {
        ++streamsOpened_;
        ++openStreams_;
        streamBody(response);
    }

    // The endless answer of a stream counted open; counted closed once the
    // listener hangs up or the server stops.
    void streamBody(httplib::Response& response) {
        response.set_chunked_content_provider(
            "audio/mpeg",
            [this](std::size_t offset, httplib::DataSink& sink) {
                if (stopping_ || frames_.empty()) return false;
                // Go on inside the repeated frames where the last chunk ended.
                std::size_t start = offset % frames_.size();
                std::size_t length = std::min(kChunkSize, frames_.size() - start);
                return sink.write(frames_.data() + start, length);
            },
            [this](bool) { --openStreams_; });
    }
    static constexpr std::size_t kChunkSize = 4096;

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::string file_;
    std::string frames_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> openStreams_{0};
    std::atomic<int> streamsOpened_{0};
    std::atomic<int> answerDelayMs_{0};
    std::atomic<int> answersSent_{0};
    std::atomic<int> openTrickles_{0};
    std::atomic<int> trickledBytes_{0};
};

}  // namespace testsupport
