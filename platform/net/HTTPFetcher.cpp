#include "platform/net/HTTPFetcher.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/memory/LargePages.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/net/ContentDecoder.h"
#include "platform/net/CurlMulti.h"
#include "platform/net/FetcherAuthorizer.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/URLError.h"

namespace net {

CORE_DEFINE_CLASS(HTTPFetcher, core::Object)

namespace {

// The fetches under way, each held here from its start to its end (besides
// its own hold on itself). The table is never destroyed: a fetch still under
// way when the process ends stays reachable, as the transfer engine does,
// rather than being ended by exit() after the objects its completion holds
// may be gone. Main thread only, like the fetchers.
std::unordered_set<core::Ref<HTTPFetcher>>& fetchesUnderWay() {
    static auto* fetches = new std::unordered_set<core::Ref<HTTPFetcher>>();
    return *fetches;
}

std::vector<std::string>& connectToEntries() {
    static std::vector<std::string> entries;
    return entries;
}

// The time allowed to open a connection (a test may lengthen it).
double& connectTimeoutSeconds() {
    static double seconds = HTTPFetcher::ConnectTimeoutInterval;
    return seconds;
}

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// A header field that holds a line break or a NUL would let a value smuggle
// further fields (or a second request) onto the wire: such fields are dropped.
bool isSafeHeaderText(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isHTTPScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

int effectivePort(const core::URL& url) {
    if (auto port = url.port()) return *port;
    return url.scheme() == "https" ? 443 : 80;
}

bool sameOrigin(const core::URL& a, const core::URL& b) {
    return a.scheme() == b.scheme() && HTTPHeaders::namesEqual(a.host(), b.host()) &&
           effectivePort(a) == effectivePort(b);
}

core::ErrorPtr transportError(long code, std::string description, const core::URL& url, std::string detail = {}) {
    core::Dictionary userInfo;
    userInfo.set(core::Error::LocalizedDescriptionKey, std::move(description));
    userInfo.set(URLErrorFailingURLStringKey, url.absoluteString());
    if (!detail.empty()) userInfo.set("NSDebugDescription", std::move(detail));
    return core::Error::make(URLErrorDomain, code, std::move(userInfo));
}

core::ErrorPtr errorForCurlCode(CURLcode code, const char* detail, const core::URL& url) {
    std::string text = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return transportError(URLErrorTimedOut, "Le serveur met trop de temps à répondre.", url, text);
        case CURLE_COULDNT_CONNECT:
            return transportError(URLErrorCannotConnectToHost, "Impossible de se connecter au serveur.", url, text);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return transportError(URLErrorCannotFindHost, "Le serveur est introuvable.", url, text);
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return transportError(URLErrorNetworkConnectionLost, "La connexion au réseau a été perdue.", url, text);
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return transportError(URLErrorBadServerResponse, "La réponse du serveur est illisible.", url, text);
        case CURLE_PEER_FAILED_VERIFICATION:
            return transportError(URLErrorServerCertificateUntrusted, "Le certificat de ce serveur n'est pas valide.",
                                  url, text);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return transportError(URLErrorSecureConnectionFailed,
                                  "Impossible d'établir une connexion sécurisée avec le serveur.", url, text);
        case CURLE_UNSUPPORTED_PROTOCOL:
            return transportError(URLErrorUnsupportedURL, "Cette adresse n'est pas prise en charge.", url, text);
        case CURLE_URL_MALFORMAT:
            return transportError(URLErrorBadURL, "Cette adresse n'est pas valide.", url, text);
        default:
            return transportError(URLErrorUnknown, "Une erreur de réseau est survenue.", url, text);
    }
}

// An answer with a failing status, described for the person who reads it;
// the status itself is the error's code.
core::ErrorPtr statusError(long status) {
    const char* description = "Le serveur a répondu par une redirection inattendue.";
    if (status == 401 || status == 403)
        description = "L'accès à ce contenu est refusé.";
    else if (status == 404 || status == 410)
        description = "Ce contenu est introuvable.";
    else if (status >= 400 && status <= 499)
        description = "Le serveur a refusé la demande.";
    else if (status >= 500)
        description = "Le service est indisponible pour le moment, réessayez plus tard.";
    return core::Error::make(HTTPFetcher::StatusDomain, status, description);
}

core::ErrorPtr errorForBody(ContentDecoder::Status status, std::size_t maximumBodySize, const core::URL& url) {
    switch (status) {
        case ContentDecoder::Status::TooLarge:
            return transportError(URLErrorDataLengthExceedsMaximum, "La réponse du serveur est trop volumineuse.", url,
                                  "the decoded body passes " + std::to_string(maximumBodySize) + " bytes");
        case ContentDecoder::Status::Truncated:
            return transportError(URLErrorNetworkConnectionLost, "La connexion au réseau a été perdue.", url,
                                  "the compressed body ends before its stream does");
        case ContentDecoder::Status::UnsupportedCoding:
            return transportError(URLErrorCannotDecodeContentData, "La réponse du serveur ne peut pas être lue.", url);
        case ContentDecoder::Status::Corrupt:
        case ContentDecoder::Status::Ok:
            break;
    }
    return transportError(URLErrorCannotDecodeContentData, "La réponse du serveur ne peut pas être lue.", url);
}

// Room reserved after a body of announced size: a JSON reader's wide loads
// may read that far past the end.
constexpr std::size_t kBodyReadPadding = 64;

size_t onBody(char* data, size_t size, size_t count, void* userp);
size_t onHeader(char* data, size_t size, size_t count, void* userp);

}  // namespace

// One request on the wire: one easy handle and what it has received. A
// redirect makes a new one.
struct HTTPFetcher::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* connectTo = nullptr;
    core::Data body;
    HTTPHeaders responseHeaders;
    bool setCookie = false;
    char errorText[CURL_ERROR_SIZE] = {};
    std::size_t maximumBodySize;
    // Made from the answer's Content-Encoding when its body begins.
    std::unique_ptr<ContentDecoder> decoder;
    // The fetcher's look at the body's first bytes, until it is taken.
    std::size_t firstBytesCount = 0;
    const HTTPFetcher::FirstBytesCheck* firstBytesCheck = nullptr;
    bool firstBytesRefused = false;

    explicit Transfer(std::size_t maximumBodySize) : easy(curl_easy_init()), maximumBodySize(maximumBodySize) {}
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        curl_slist_free_all(connectTo);
    }
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* userp) {
    auto* transfer = static_cast<HTTPFetcher::Transfer*>(userp);
    if (!transfer->decoder) {
        // The header fields of the answer are complete once its body begins.
        std::string coding = transfer->responseHeaders.value("Content-Encoding").value_or("");
        // A body sent as it is announces its size: it is reserved at once, with
        // room after it for a JSON reader's wide loads (so the parser reads it
        // in place), instead of growing by doubling and copying; a large one
        // on large pages, which it fills front to back.
        curl_off_t length = -1;
        if ((coding.empty() || coding == "identity") &&
            curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
            static_cast<std::uint64_t>(length) <= transfer->maximumBodySize) {
            transfer->body.reserve(static_cast<std::size_t>(length) + kBodyReadPadding);
            core::adviseLargePages(transfer->body.data(), transfer->body.capacity());
        }
        transfer->decoder = std::make_unique<ContentDecoder>(coding, transfer->maximumBodySize);
    }
    // Anything short of the whole count makes curl end the transfer; the
    // decoder's status then tells why.
    if (!transfer->decoder->write(reinterpret_cast<const unsigned char*>(data), size * count, transfer->body)) return 0;
    if (transfer->firstBytesCheck && transfer->body.size() >= transfer->firstBytesCount) {
        const HTTPFetcher::FirstBytesCheck& check = *transfer->firstBytesCheck;
        transfer->firstBytesCheck = nullptr;
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 300 &&
            !check(reinterpret_cast<const std::uint8_t*>(transfer->body.data()), transfer->body.size())) {
            transfer->firstBytesRefused = true;
            return 0;
        }
    }
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* userp) {
    auto* transfer = static_cast<HTTPFetcher::Transfer*>(userp);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer begins (after an interim "100 Continue"): only the
        // last answer's fields count.
        transfer->responseHeaders.clear();
        transfer->decoder.reset();
        return size * count;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    std::string_view name = trimmed(line.substr(0, colon));
    std::string_view value = trimmed(line.substr(colon + 1));
    if (!name.empty()) {
        transfer->responseHeaders.add(name, value);
        if (HTTPHeaders::namesEqual(name, "Set-Cookie")) transfer->setCookie = true;
    }
    return size * count;
}

}  // namespace

HTTPFetcher::HTTPFetcher() : request_(std::make_shared<URLRequest>()) {}

HTTPFetcher::HTTPFetcher(const URLRequest& request) : request_(request.copy()) {
    if (request.maximumBodySize() > 0) maximumBodySize_ = request.maximumBodySize();
}

HTTPFetcher::~HTTPFetcher() {
    // Only reached when no fetch is under way (a fetch holds its fetcher),
    // or at the end of the process.
    transfer_.reset();
}

core::Ref<HTTPFetcher> HTTPFetcher::fetcherWithRequest(const URLRequest& request) {
    return std::make_shared<HTTPFetcher>(request);
}

void HTTPFetcher::setAuthorizer(std::shared_ptr<FetcherAuthorizer> authorizer) { authorizer_ = std::move(authorizer); }

std::size_t HTTPFetcher::fetchesUnderWayCount() { return fetchesUnderWay().size(); }

void HTTPFetcher::setConnectToForTesting(std::vector<std::string> entries) { connectToEntries() = std::move(entries); }

void HTTPFetcher::setConnectTimeoutForTesting(double seconds) {
    connectTimeoutSeconds() = seconds > 0 ? seconds : ConnectTimeoutInterval;
}

bool HTTPFetcher::isFetching() const noexcept { return state_ == State::Authorizing || state_ == State::Sending; }

bool HTTPFetcher::beginFetch(Completion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    if (state_ != State::Idle) return false;
    self_ = std::dynamic_pointer_cast<HTTPFetcher>(weak_from_this().lock());
    CORE_ASSERT(self_, "an HTTP fetcher must be owned through a core::Ref");
    fetchesUnderWay().insert(self_);
    completion_ = std::move(completion);
    busy_ = std::make_shared<core::RunLoop::PendingWork>();
    double timeout = request_->timeoutInterval() > 0 ? request_->timeoutInterval() : URLRequest::DefaultTimeoutInterval;
    deadline_ = monotonicSeconds() + timeout;
    starting_ = true;
    if (authorizer_ && !authorizer_->isAuthorizedRequest(*request_)) {
        state_ = State::Authorizing;
        std::weak_ptr<HTTPFetcher> weak = self_;
        authorizer_->authorizeRequest(request_, [weak](core::ErrorPtr error) {
            auto self = weak.lock();
            if (!self || self->state_ != State::Authorizing) return;
            if (error)
                self->finish({}, std::move(error));
            else
                self->send();
        });
    } else {
        send();
    }
    starting_ = false;
    return true;
}

void HTTPFetcher::stopFetching() {
    // An idle fetcher may be stopped anywhere: its owner's destructor stops
    // it on whichever thread lets the owner go.
    if (!isFetching()) return;
    CORE_CHECK_THREAD(threadChecker_);
    if (state_ == State::Authorizing && authorizer_) authorizer_->stopAuthorization();
    state_ = State::Stopped;
    cleanUpTransfer();
    auto keepAlive = std::move(self_);  // released when this call returns
    fetchesUnderWay().erase(keepAlive);
    auto completion = std::move(completion_);
    completion_ = nullptr;
    auto authorizer = std::move(authorizer_);
    busy_.reset();
}

void HTTPFetcher::cleanUpTransfer() {
    if (!transfer_) return;
    CurlMulti::shared().remove(transfer_->easy);
    transfer_.reset();
}

void HTTPFetcher::send() {
    state_ = State::Sending;
    const URLRequest& request = *request_;
    const core::URL& url = request.url();
    if (url.isEmpty()) {
        finish({}, transportError(URLErrorBadURL, "Cette adresse n'est pas valide.", url));
        return;
    }
    if (!isHTTPScheme(url.scheme())) {
        finish({}, transportError(URLErrorUnsupportedURL, "Cette adresse n'est pas prise en charge.", url));
        return;
    }
    double remaining = deadline_ - monotonicSeconds();
    if (remaining <= 0) {
        finish({}, transportError(URLErrorTimedOut, "Le serveur met trop de temps à répondre.", url));
        return;
    }

    transfer_ = std::make_unique<Transfer>(maximumBodySize_);
    Transfer& t = *transfer_;
    if (firstBytesCheck_) {
        t.firstBytesCount = firstBytesCount_;
        t.firstBytesCheck = &firstBytesCheck_;
    }
    CORE_ASSERT(t.easy, "cannot create an HTTP transfer");
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.absoluteString().c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, so that the authorizer sees each hop
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The fetcher decodes bodies itself (ContentDecoder), so it offers only
    // the codings it can check for a cut-short stream and bound in size.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ContentDecoder::AcceptedCodings);
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    // Larger pieces than the default: fewer calls, and fewer appends to the
    // body, for a large answer. Not larger: while the socket has data, curl
    // reads up to 100 pieces in one turn of the main loop, and pieces of
    // 256 KB let a fast server hold the loop for 25 MB (over 100 ms).
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 64L * 1024);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    auto totalMs = static_cast<long>(std::ceil(remaining * 1000));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(totalMs, static_cast<long>(connectTimeoutSeconds() * 1000)));

    const std::string& method = request.httpMethod();
    const auto& body = request.httpBody();
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && !body) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (method == "POST" || body) {
            // The size first, so that curl copies binary bodies whole.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS,
                             body && !body->empty() ? reinterpret_cast<const char*>(body->data()) : "");
        }
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    bool expectSet = false;
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        if (name.empty() || !isSafeHeaderText(name) || !isSafeHeaderText(value) || name.find(':') != std::string::npos)
            continue;
        expectSet = expectSet || HTTPHeaders::namesEqual(name, "Expect");
        // "Name;" is curl's way to send a field with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    if (!expectSet) t.headers = curl_slist_append(t.headers, "Expect:");  // no "100-continue" round trip
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);

    for (const std::string& entry : connectToEntries()) t.connectTo = curl_slist_append(t.connectTo, entry.c_str());
    if (t.connectTo) curl_easy_setopt(easy, CURLOPT_CONNECT_TO, t.connectTo);

    if (request.httpShouldHandleCookies()) HTTPCookieStorage::sharedHTTPCookieStorage().attach(easy);

    CurlMulti::shared().add(easy, [this](CURLcode code) { transferEnded(code); });
}

void HTTPFetcher::transferEnded(int curlCode) {
    CORE_CHECK_THREAD(threadChecker_);
    // The authorizer of a redirect or the completion may stop or drop the
    // fetcher; it must outlive this call.
    auto keepAlive = self_;
    Transfer& t = *transfer_;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    statusCode_ = status;
    responseHeaders_ = std::move(t.responseHeaders);
    if (t.setCookie && request_->httpShouldHandleCookies())
        HTTPCookieStorage::sharedHTTPCookieStorage().cookiesDidChange();

    if (t.firstBytesRefused) {
        finish({}, transportError(URLErrorCannotDecodeContentData, "La réponse du serveur ne peut pas être lue.",
                                  request_->url(), "its first bytes are not what was asked for"));
        return;
    }
    if (t.decoder) {
        // A body the decoder refused ended the transfer. A compressed stream
        // that stopped before its end was cut short, even when the byte
        // count matched: that body is no answer either.
        bool refused = t.decoder->status() != ContentDecoder::Status::Ok;
        if (!refused && curlCode == CURLE_OK) refused = !t.decoder->finish();
        if (refused) {
            finish({}, errorForBody(t.decoder->status(), t.maximumBodySize, request_->url()));
            return;
        }
    }
    if (curlCode != CURLE_OK) {
        // A body cut short is no answer: nobody may take half of it for the whole.
        finish({}, errorForCurlCode(static_cast<CURLcode>(curlCode), t.errorText, request_->url()));
        return;
    }
    if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && followRedirect()) return;
    core::Data body = std::move(t.body);
    finish(std::move(body), status >= 300 ? statusError(status) : nullptr);
}

bool HTTPFetcher::followRedirect() {
    char* location = nullptr;
    curl_easy_getinfo(transfer_->easy, CURLINFO_REDIRECT_URL, &location);
    if (!location) return false;  // no Location: the answer stands as a status error
    const core::URL from = request_->url();
    auto to = core::URL::parse(location);
    if (!to || !isHTTPScheme(to->scheme())) {
        finish({}, transportError(URLErrorUnsupportedURL, "Cette adresse n'est pas prise en charge.", from));
        return true;
    }
    if (redirects_ >= MaximumRedirects) {
        finish({},
               transportError(URLErrorHTTPTooManyRedirects, "Le serveur a redirigé la demande trop de fois.", from));
        return true;
    }
    ++redirects_;

    core::Ref<URLRequest> next = request_->copy();
    next->setURL(*to);
    const std::string& method = request_->httpMethod();
    if ((statusCode_ == 303 && method != "HEAD") || ((statusCode_ == 301 || statusCode_ == 302) && method == "POST")) {
        next->setHTTPMethod("GET");
        next->setHTTPBody(std::nullopt);
        next->setValueForHTTPHeaderField(std::nullopt, "Content-Type");
        next->setValueForHTTPHeaderField(std::nullopt, "Content-Length");
    }
    if (!sameOrigin(from, *to)) {
        // Credentials given for one server are not handed to another; the
        // authorizer may add the right ones for the new place below.
        next->setValueForHTTPHeaderField(std::nullopt, "Authorization");
        next->setValueForHTTPHeaderField(std::nullopt, "Cookie");
    }
    cleanUpTransfer();
    request_ = std::move(next);
    if (authorizer_) {
        authorizer_->authorizeRequest(*request_);
        if (state_ != State::Sending) return true;  // the authorizer stopped the fetch
    }
    send();
    return true;
}

void HTTPFetcher::finish(core::Data body, core::ErrorPtr error) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!isFetching()) return;
    if (starting_) {
        // The completion never runs inside beginFetch: callers set up their
        // state after starting.
        std::weak_ptr<HTTPFetcher> weak = self_;
        core::RunLoop::main().post([weak, body = std::move(body), error = std::move(error)]() mutable {
            if (auto self = weak.lock()) self->finish(std::move(body), std::move(error));
        });
        starting_ = false;
        return;
    }
    state_ = State::Finished;
    cleanUpTransfer();
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    auto keepAlive = std::move(self_);
    fetchesUnderWay().erase(keepAlive);
    auto authorizer = std::move(authorizer_);  // no cycle through a worker that authorizes its own fetch
    busy_.reset();
    if (completion) completion(std::move(body), std::move(error));
}

}  // namespace net
