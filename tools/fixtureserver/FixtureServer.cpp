#include "tools/fixtureserver/FixtureServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace fixtureserver {

namespace {

bool namesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The fixed-length date form of HTTP, in English whatever the locale.
std::string httpDate(std::time_t time) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    ::gmtime_r(&time, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int socketPort(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// Drops the connection that a request came on. cpp-httplib does not hand its
// socket to the handler, so the socket is found among the process's open
// files by its two ports. Only shut down here: the server closes the file
// itself when its write fails.
void dropConnection(int serverPort, int clientPort) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return;
    while (dirent* entry = ::readdir(fds)) {
        int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == ::dirfd(fds)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if (socketPort(local) == serverPort && socketPort(peer) == clientPort) {
            ::shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    ::closedir(fds);
}

// "+" as a space and "%XX" as the byte of those two hexadecimal digits.
std::string formDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned byte = 0;
        const char* digits = text.data() + i + 1;
        if (text[i] == '%' && i + 2 < text.size() && std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace

FixtureServer::FormFields FixtureServer::formFields(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        std::size_t end = text.find('&');
        std::string_view field = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (field.empty()) continue;
        std::size_t equals = field.find('=');
        if (equals == std::string_view::npos)
            fields.emplace_back(formDecoded(field), std::string());
        else
            fields.emplace_back(formDecoded(field.substr(0, equals)), formDecoded(field.substr(equals + 1)));
    }
    return fields;
}

std::optional<std::string> FixtureServer::Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (namesEqual(key, name)) return value;
    }
    return std::nullopt;
}

struct FixtureServer::Impl {
    std::string root;
    std::unique_ptr<httplib::Server> server;
    bool secure = false;
    std::thread thread;
    int port = -1;
    std::atomic<bool> listenEnded{false};

    mutable std::mutex mutex;
    std::condition_variable stopping;  // cuts delays short
    bool stopped = false;
    // A path's scripted answer: a fixed one (its body kept once, shared by
    // every request, so a large answer is never copied per request) or a
    // handler's.
    struct Scripted {
        Handler handler;
        std::shared_ptr<const Answer> fixed;
        std::shared_ptr<const std::string> body;
    };
    std::map<std::string, Scripted, std::less<>> answers;
    std::vector<Request> requests;

    void handle(const httplib::Request& in, httplib::Response& out);
    std::optional<Answer> fileAnswer(const std::string& path) const;
    void send(const Answer& answer, std::shared_ptr<const std::string> body, const httplib::Request& in,
              httplib::Response& out);
    // An answer that never ends (Answer::repeatEvery).
    void sendRepeated(const Answer& answer, std::shared_ptr<const std::string> body, httplib::Response& out);
};

std::string FixtureServer::contentTypeForPath(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/json";  // the web services' answers carry no extension
    std::string_view extension = name.substr(dot + 1);
    static const std::pair<const char*, const char*> types[] = {
        {"json", "application/json"}, {"xml", "application/xml"}, {"atom", "application/atom+xml"},
        {"html", "text/html"},        {"txt", "text/plain"},      {"png", "image/png"},
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},     {"gif", "image/gif"},
        {"mp3", "audio/mpeg"},
    };
    for (const auto& [ext, type] : types) {
        if (namesEqual(extension, ext)) return type;
    }
    return "application/octet-stream";
}

FixtureServer::FixtureServer(std::string root, int port, std::optional<TLSIdentity> tls)
    : impl_(std::make_unique<Impl>()) {
    // A client that goes away mid-answer must not kill the process that
    // writes to it: writes then fail with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    impl_->root = realPath(root);
    if (tls) {
        impl_->server = std::make_unique<httplib::SSLServer>(tls->certificateFile.c_str(), tls->privateKeyFile.c_str());
        impl_->secure = true;
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    if (!impl_->server->is_valid()) return;  // unreadable TLS files: not listening
    auto& server = *impl_->server;
    // One request per connection: no worker thread waits on an idle
    // connection, so stop() returns at once.
    server.set_keep_alive_max_count(1);
    // The port is this server's alone: a second server asked for a port
    // that one already listens on must fail to bind (and a caller such as
    // kestrel-screens then uses the running one), never share the port,
    // which would hand each connection to either server at random.
    // SO_REUSEADDR still allows a restart on a port left in TIME_WAIT.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    auto handler = [this](const httplib::Request& in, httplib::Response& out) { impl_->handle(in, out); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    if (port == 0) {
        impl_->port = server.bind_to_any_port("127.0.0.1");
    } else {
        impl_->port = server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (impl_->port <= 0) return;
    impl_->thread = std::thread([this] {
        impl_->server->listen_after_bind();
        impl_->listenEnded = true;
    });
    // stop() only ends a server that already runs its accept loop: wait for
    // that loop, or a stop right after the start would leave it running.
    while (!impl_->server->is_running() && !impl_->listenEnded)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

FixtureServer::~FixtureServer() { stop(); }

void FixtureServer::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    if (impl_->thread.joinable()) {
        impl_->server->stop();
        impl_->thread.join();
    }
}

bool FixtureServer::isListening() const { return impl_->port > 0; }

int FixtureServer::port() const { return impl_->port; }

std::string FixtureServer::baseURL() const {
    return (impl_->secure ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(impl_->port);
}

std::string FixtureServer::url(std::string_view path) const { return baseURL() + std::string(path); }

std::string FixtureServer::connectToEntry(std::string_view host, int hostPort) const {
    return std::string(host) + ":" + std::to_string(hostPort) + ":127.0.0.1:" + std::to_string(impl_->port);
}

void FixtureServer::answer(std::string path, Answer answer) {
    auto body = std::make_shared<const std::string>(std::move(answer.body));
    answer.body.clear();
    std::lock_guard lock(impl_->mutex);
    impl_->answers[std::move(path)] =
        Impl::Scripted{{}, std::make_shared<const Answer>(std::move(answer)), std::move(body)};
}

void FixtureServer::answer(std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->answers[std::move(path)] = Impl::Scripted{std::move(handler), nullptr, nullptr};
}

void FixtureServer::clearAnswers() {
    std::lock_guard lock(impl_->mutex);
    impl_->answers.clear();
}

std::vector<FixtureServer::Request> FixtureServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t FixtureServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

void FixtureServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

void FixtureServer::Impl::handle(const httplib::Request& in, httplib::Response& out) {
    Request request;
    request.method = in.method;
    request.path = in.path;
    if (std::size_t question = in.target.find('?'); question != std::string::npos)
        request.query = in.target.substr(question + 1);
    for (const auto& [name, value] : in.headers) {
        // cpp-httplib adds the connection's addresses as pseudo fields.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        request.headers.emplace_back(name, value);
    }
    request.body = in.body;

    Scripted scripted;
    {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        if (auto it = answers.find(request.path); it != answers.end()) scripted = it->second;
    }
    std::optional<Answer> made;
    const Answer* answer = scripted.fixed.get();
    std::shared_ptr<const std::string> body = scripted.body;
    if (!answer) {
        if (scripted.handler)
            made = scripted.handler(request);
        else
            made = fileAnswer(request.path);
        if (!made) made = Answer{.status = 404, .contentType = "text/plain", .body = "not found\n"};
        body = std::make_shared<const std::string>(std::move(made->body));
        answer = &*made;
    }

    if (answer->delay.count() > 0) {
        std::unique_lock lock(mutex);
        stopping.wait_for(lock, answer->delay, [this] { return stopped; });
    }
    if (answer->drop == Answer::Drop::BeforeAnswer) {
        dropConnection(port, in.remote_port);
        out.status = 500;  // never reaches the client
        return;
    }
    send(*answer, std::move(body), in, out);
}

std::optional<FixtureServer::Answer> FixtureServer::Impl::fileAnswer(const std::string& path) const {
    if (root.empty()) return std::nullopt;
    std::string relative;
    std::stringstream segments(path);
    for (std::string segment; std::getline(segments, segment, '/');) {
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") return std::nullopt;
        relative += "/" + segment;
    }
    std::string base = root + relative;
    for (const std::string& candidate : {base, base + "/index.json", base + ".json"}) {
        if (!isRegularFile(candidate)) continue;
        // Symbolic links may not lead out of the root either.
        std::string real = realPath(candidate);
        if (real.compare(0, root.size() + 1, root + "/") != 0) return std::nullopt;
        // Read once into a body of the file's size (a stream's text would be
        // copied again on the way out); an unreadable file answers nothing.
        std::ifstream file(real, std::ios::binary | std::ios::ate);
        std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : 0;
        std::string body(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)), '\0');
        file.seekg(0);
        if (!body.empty() && !file.read(body.data(), static_cast<std::streamsize>(body.size()))) body.clear();
        return Answer{.status = 200, .contentType = contentTypeForPath(candidate), .body = std::move(body)};
    }
    return std::nullopt;
}

void FixtureServer::Impl::send(const Answer& answer, std::shared_ptr<const std::string> body,
                               const httplib::Request& in, httplib::Response& out) {
    // A 200 answer leaves the status to cpp-httplib, which then answers a
    // byte-range request with 206 and the asked part: media players seek
    // in a file that way.
    if (answer.status != 200) out.status = answer.status;
    bool hasDate = false;
    for (const auto& [name, value] : answer.headers) {
        hasDate = hasDate || namesEqual(name, "Date");
        out.headers.emplace(name, value);
    }
    if (!hasDate) out.set_header("Date", httpDate(std::time(nullptr)));
    // Bodies go out through a content provider of known length: cpp-httplib
    // then sends them as scripted, where a plain body would be compressed for
    // a client that accepts it (brotli takes seconds for a large answer, and a
    // test may check the bytes on the wire).
    if (body->empty()) {
        out.body.clear();
        if (!answer.contentType.empty()) out.set_header("Content-Type", answer.contentType);
        return;
    }
    if (answer.repeatEvery.count() > 0) {
        sendRepeated(answer, std::move(body), out);
        return;
    }
    bool cut = answer.drop == Answer::Drop::MidBody;
    out.set_content_provider(body->size(), answer.contentType,
                             [body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 if (cut) {
                                     sink.write(body->data(), body->size() / 2);
                                     return false;  // ends the connection short of the declared length
                                 }
                                 sink.write(body->data() + offset, length);
                                 return true;
                             });
    if (answer.contentType.empty()) out.headers.erase("Content-Type");
}

void FixtureServer::Impl::sendRepeated(const Answer& answer, std::shared_ptr<const std::string> body,
                                       httplib::Response& out) {
    auto period = answer.repeatEvery;
    long ahead = std::max(answer.repeatAhead, 1);
    auto start = std::chrono::steady_clock::now();
    auto sent = std::make_shared<long>(0);
    // Chunks without a declared length; each call sends the next copy once
    // it is due. A stop wakes the wait and ends the answer, so that stop()
    // never waits for a listener.
    out.set_chunked_content_provider(answer.contentType,
                                     [this, body, period, ahead, start, sent](std::size_t, httplib::DataSink& sink) {
                                         auto due = start + period * std::max(0L, *sent - ahead + 1);
                                         {
                                             std::unique_lock lock(mutex);
                                             if (stopping.wait_until(lock, due, [this] { return stopped; }))
                                                 return false;
                                         }
                                         ++*sent;
                                         return sink.write(body->data(), body->size());
                                     });
}

}  // namespace fixtureserver
