#include "tests/support/IcecastServer.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/TemporaryHome.h"

namespace testsupport {

namespace {

constexpr const char* kMount = "/live.mp3";
// Generous: a loaded CI machine starts processes slowly.
constexpr double kStartTimeout = 30;

int freeLoopbackPort() {
    GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    if (!socket) return 0;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
    int port = 0;
    if (g_socket_bind(socket, any, TRUE, nullptr)) {
        GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
        if (bound) {
            port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
            g_object_unref(bound);
        }
    }
    g_object_unref(any);
    g_object_unref(loopback);
    g_socket_close(socket, nullptr);
    g_object_unref(socket);
    return port;
}

// A plain HTTP GET on loopback: the whole answer (the server closes the
// connection after it), or "" when nothing answered within two seconds;
// `error` gets the reason then.
std::string httpGet(int port, const std::string& path, std::string* error = nullptr) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return std::string();
    };
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail("socket");
    timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("connect");
    } else {
        std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t got = 0;
            while (answer.size() < 256 * 1024 && (got = recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, static_cast<std::size_t>(got));
            if (answer.empty()) fail("recv");
        } else {
            fail("send");
        }
    }
    close(fd);
    return answer;
}

// Starts `arguments` with its output and errors appended to the file at `log`.
GSubprocess* spawnLogged(const std::vector<std::string>& arguments, const std::string& log, std::string& failure) {
    return startChildProcess(arguments,
                             {.flags = G_SUBPROCESS_FLAGS_STDERR_MERGE, .outputFile = log, .environment = {}}, failure);
}

// The end of a log file, for a failure's message.
std::string tailOf(const std::string& path) {
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

// A subprocess has an identifier until it is seen to end (asking how it
// ended before then is a programming error of GIO's).
bool sourceOrServerRuns(GSubprocess* process) { return process && g_subprocess_get_identifier(process) != nullptr; }

// How a process ended, for a failure's message.
std::string endOf(GSubprocess* process) {
    if (!process) return "not started";
    if (sourceOrServerRuns(process)) return "running";
    if (g_subprocess_get_if_exited(process))
        return "exited with " + std::to_string(g_subprocess_get_exit_status(process));
    if (g_subprocess_get_if_signaled(process))
        return "ended by signal " + std::to_string(g_subprocess_get_term_sig(process));
    return "running";
}

}  // namespace

bool IcecastServer::isInstalled() { return isProgramInstalled("icecast2"); }

IcecastServer::IcecastServer() : folder_(TemporaryHome::path() + "/icecast") {
    port_ = freeLoopbackPort();
    gchar* random = g_uuid_string_random();
    password_ = random;
    g_free(random);
    g_mkdir_with_parents(folder_.c_str(), 0755);
    std::ofstream config(folder_ + "/icecast.xml");
    // Logs go to the standard error, which is the log file this object
    // opened; a server running as root takes nobody's rights before it
    // serves.
    config << "<icecast>\n"
           << "  <location>test</location><admin>test@localhost</admin>\n"
           << "  <limits><clients>20</clients><sources>2</sources><source-timeout>10</source-timeout>"
           << "<burst-on-connect>1</burst-on-connect><burst-size>65535</burst-size></limits>\n"
           << "  <authentication><source-password>" << password_ << "</source-password>"
           << "<admin-user>admin</admin-user><admin-password>" << password_ << "</admin-password></authentication>\n"
           << "  <hostname>127.0.0.1</hostname>\n"
           << "  <listen-socket><port>" << port_ << "</port><bind-address>127.0.0.1</bind-address></listen-socket>\n"
           << "  <fileserve>1</fileserve>\n"
           << "  <paths><basedir>/usr/share/icecast2</basedir><logdir>" << folder_ << "</logdir>"
           << "<webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>\n"
           << "  <logging><accesslog>-</accesslog><errorlog>-</errorlog><loglevel>3</loglevel></logging>\n"
           << "  <security><chroot>0</chroot>"
           << (geteuid() == 0 ? "<changeowner><user>nobody</user><group>nogroup</group></changeowner>" : "")
           << "</security>\n"
           << "</icecast>\n";
}

IcecastServer::~IcecastServer() {
    endChildProcess(source_);
    if (paused_) resume();
    endChildProcess(server_);
}

bool IcecastServer::answers() {
    std::string error;
    std::string answer = httpGet(port_, "/status-json.xsl", &error);
    lastAnswer_ = answer.empty() ? error : answer.substr(0, answer.find('\r'));
    return answer.rfind("HTTP/1.0 200", 0) == 0;
}

bool IcecastServer::start() {
    if (port_ == 0) {
        failure_ = "no free loopback port";
        return false;
    }
    // Debian's icecast2 2.4.4 now and then dies of a segmentation fault
    // while it starts, on a loaded machine (about one start in thirty in
    // these tests): a server that died so before answering is started again.
    for (int attempt = 1;; ++attempt) {
        endChildProcess(server_);
        paused_ = false;
        server_ = spawnLogged({"icecast2", "-c", folder_ + "/icecast.xml"}, folder_ + "/server.log", failure_);
        if (!server_) return false;
        bool answered = runUntil([&] { return answers() || !sourceOrServerRuns(server_); }, kStartTimeout) && answers();
        if (answered) return true;
        // One that answered once and then died is seen to end a moment later.
        runUntil([&] { return !sourceOrServerRuns(server_); }, 2);
        bool crashed = !sourceOrServerRuns(server_) && g_subprocess_get_if_signaled(server_);
        if (crashed && attempt < 3) {
            std::fprintf(stderr, "icecast2 %s while starting: starting it again\n", endOf(server_).c_str());
            continue;
        }
        failure_ = "icecast2 does not answer on port " + std::to_string(port_) + " (" + lastAnswer_ + "; " +
                   endOf(server_) + "):\n" + tailOf(folder_ + "/server.log");
        return false;
    }
}

void IcecastServer::kill() {
    if (paused_) resume();
    endChildProcess(server_);
}

void IcecastServer::pause() {
    if (!server_ || paused_) return;
    g_subprocess_send_signal(server_, SIGSTOP);
    paused_ = true;
}

void IcecastServer::resume() {
    if (!server_ || !paused_) return;
    g_subprocess_send_signal(server_, SIGCONT);
    paused_ = false;
}

std::string IcecastServer::streamURL() const { return "http://127.0.0.1:" + std::to_string(port_) + kMount; }

bool IcecastServer::mountIsLive() {
    return httpGet(port_, "/status-json.xsl").find("\"listenurl\":\"" + streamURL() + "\"") != std::string::npos;
}

bool IcecastServer::sourceRuns() const { return sourceOrServerRuns(source_); }

bool IcecastServer::startSource(int kbps) {
    // A source that ends before its mount is live (the server just started
    // again and not yet taking sources, on a loaded machine) is started
    // again once the server answers, until a minute has gone by.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int attempt = 1;; ++attempt) {
        endChildProcess(source_);
        // A tone encoded to MP3 at the pace of a live source, as an encoder sends it.
        source_ = spawnLogged(
            {"gst-launch-1.0", "-q", "audiotestsrc", "is-live=true", "wave=sine", "!", "audioconvert", "!",
             "lamemp3enc", "target=bitrate", "bitrate=" + std::to_string(kbps), "cbr=true", "!", "shout2send",
             "ip=127.0.0.1", "port=" + std::to_string(port_), "password=" + password_, std::string("mount=") + kMount},
            folder_ + "/source.log", failure_);
        if (!source_) return false;
        if (runUntil([&] { return mountIsLive() || !sourceRuns(); }, kStartTimeout) && mountIsLive()) return true;
        if (!sourceRuns() && std::chrono::steady_clock::now() < deadline) {
            std::fprintf(stderr, "the source %s before its mount was live (attempt %d): starting it again\n",
                         endOf(source_).c_str(), attempt);
            // The next attempt once the server answers again.
            runUntil([&] { return answers(); }, kStartTimeout);
            continue;
        }
        failure_ = "the source's mount is not live (the source " + endOf(source_) + "):\n" +
                   tailOf(folder_ + "/source.log") + "\nthe server:\n" + tailOf(folder_ + "/server.log");
        return false;
    }
}

void IcecastServer::stopSource() { endChildProcess(source_); }

}  // namespace testsupport
