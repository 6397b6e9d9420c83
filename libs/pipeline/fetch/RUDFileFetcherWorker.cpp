/*
 * Fetches file: URLs by reading the named regular file whole on a global dispatch queue and
 * reporting on the queue that started the fetch. The class registers with the fetcher registry for
 * the file scheme. A table maps the URL's path extension to a media type, which is reported as the
 * Content-Type header; that header later picks the parser and decoder. readRegularFile opens,
 * checks and reads the file and turns each system failure into a readError. The worker then calls
 * its completion with status 200, the data or nullopt, the headers and the error.
 */
#include "libs/pipeline/fetch/RUDFileFetcherWorker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <unordered_map>

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/RunLoop.h"

// The fetch stage asks the registry with the scheme and the URL's path before the scheme alone, so
// this "^/" path entry is what a file URL is first matched against.
CORE_DEFINE_CLASS(RUDFileFetcherWorker, RUDFetcherWorker, [](core::ClassBuilder<RUDFileFetcherWorker>& c) {
    c.protocols({"RUDFetcherWorkerRegistration"});
    c.classFunction("supportedURLSchemes", [](const core::Value&) { return core::Value(core::Array{"file"}); });
    c.classFunction("supportedURLPath", [](const core::Value&) { return core::Value("^/"); });
})

namespace {

// Extension to media type: the common list of the web's early days. The
// rows that decide how the pipeline reads a file are "json", "xml" (text/xml)
// and the XML dialects (application/xml); nothing reads the others.
constexpr std::pair<const char*, const char*> kMediaTypes[] = {
    {"json", "application/json"},
    {"doc", "application/msword"},
    {"dot", "application/msword"},
    {"wiz", "application/msword"},
    {"obj", "application/octet-stream"},
    {"dll", "application/octet-stream"},
    {"so", "application/octet-stream"},
    {"exe", "application/octet-stream"},
    {"bin", "application/octet-stream"},
    {"o", "application/octet-stream"},
    {"a", "application/octet-stream"},
    {"oda", "application/oda"},
    {"pdf", "application/pdf"},
    {"p7c", "application/pkcs7-mime"},
    {"ai", "application/postscript"},
    {"ps", "application/postscript"},
    {"eps", "application/postscript"},
    {"xlb", "application/vnd.ms-excel"},
    {"xls", "application/vnd.ms-excel"},
    {"pwz", "application/vnd.ms-powerpoint"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pps", "application/vnd.ms-powerpoint"},
    {"ppa", "application/vnd.ms-powerpoint"},
    {"pot", "application/vnd.ms-powerpoint"},
    {"bcpio", "application/x-bcpio"},
    {"cpio", "application/x-cpio"},
    {"csh", "application/x-csh"},
    {"dvi", "application/x-dvi"},
    {"gtar", "application/x-gtar"},
    {"hdf", "application/x-hdf"},
    {"js", "application/x-javascript"},
    {"latex", "application/x-latex"},
    {"mif", "application/x-mif"},
    {"cdf", "application/x-netcdf"},
    {"nc", "application/x-netcdf"},
    {"p12", "application/x-pkcs12"},
    {"pfx", "application/x-pkcs12"},
    {"ram", "application/x-pn-realaudio"},
    {"pyc", "application/x-python-code"},
    {"pyo", "application/x-python-code"},
    {"sh", "application/x-sh"},
    {"shar", "application/x-shar"},
    {"swf", "application/x-shockwave-flash"},
    {"sv4cpio", "application/x-sv4cpio"},
    {"sv4crc", "application/x-sv4crc"},
    {"tar", "application/x-tar"},
    {"tcl", "application/x-tcl"},
    {"tex", "application/x-tex"},
    {"texinfo", "application/x-texinfo"},
    {"texi", "application/x-texinfo"},
    {"tr", "application/x-troff"},
    {"t", "application/x-troff"},
    {"roff", "application/x-troff"},
    {"man", "application/x-troff-man"},
    {"me", "application/x-troff-me"},
    {"ms", "application/x-troff-ms"},
    {"ustar", "application/x-ustar"},
    {"src", "application/x-wais-source"},
    {"wsdl", "application/xml"},
    {"xpdl", "application/xml"},
    {"rdf", "application/xml"},
    {"xsl", "application/xml"},
    {"zip", "application/zip"},
    {"au", "audio/basic"},
    {"snd", "audio/basic"},
    {"mp3", "audio/mpeg"},
    {"mp2", "audio/mpeg"},
    {"aif", "audio/x-aiff"},
    {"aiff", "audio/x-aiff"},
    {"aifc", "audio/x-aiff"},
    {"ra", "audio/x-pn-realaudio"},
    {"wav", "audio/x-wav"},
    {"gif", "image/gif"},
    {"ief", "image/ief"},
    {"jpe", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ras", "image/x-cmu-raster"},
    {"bmp", "image/x-ms-bmp"},
    {"pnm", "image/x-portable-anymap"},
    {"pbm", "image/x-portable-bitmap"},
    {"pgm", "image/x-portable-graymap"},
    {"ppm", "image/x-portable-pixmap"},
    {"rgb", "image/x-rgb"},
    {"xbm", "image/x-xbitmap"},
    {"xpm", "image/x-xpixmap"},
    {"xwd", "image/x-xwindowdump"},
    {"mht", "message/rfc822"},
    {"nws", "message/rfc822"},
    {"eml", "message/rfc822"},
    {"mhtml", "message/rfc822"},
    {"css", "text/css"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"ksh", "text/plain"},
    {"pl", "text/plain"},
    {"bat", "text/plain"},
    {"h", "text/plain"},
    {"c", "text/plain"},
    {"txt", "text/plain"},
    {"rtx", "text/richtext"},
    {"tsv", "text/tab-separated-values"},
    {"py", "text/x-python"},
    {"etx", "text/x-setext"},
    {"sgm", "text/x-sgml"},
    {"sgml", "text/x-sgml"},
    {"vcf", "text/x-vcard"},
    {"xml", "text/xml"},
    {"mp4", "video/mp4"},
    {"m1v", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"mpa", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"mpe", "video/mpeg"},
    {"mov", "video/quicktime"},
    {"qt", "video/quicktime"},
    {"avi", "video/x-msvideo"},
    {"movie", "video/x-sgi-movie"},
};

// The errno value becomes the error code and the system's text for it ends the description. For
// ENOENT on /a.json that gives "cannot read /a.json: " followed by that text, with the path also
// kept under FilePathErrorKey.
core::ErrorPtr readError(int code, const std::string& path) {
    std::string reason = std::error_code(code, std::generic_category()).message();
    return core::Error::make(
        RUDFileFetcherWorker::ReadErrorDomain, code,
        core::Dictionary{{core::Error::LocalizedDescriptionKey, "cannot read " + path + ": " + reason},
                         {RUDFileFetcherWorker::FilePathErrorKey, path}});
}

// The whole file, or nullopt with the error. Opening without blocking and
// checking the kind before reading keeps a FIFO or a device from hanging
// or flooding the read.
std::optional<core::Data> readRegularFile(const std::string& path, core::ErrorPtr* error) {
    // An empty path is refused the same way, as ENOENT, without asking the file system.
    if (path.empty() || path.find('\0') != std::string::npos) {
        // A NUL would cut the path short and name another file.
        *error = readError(ENOENT, path);
        return std::nullopt;
    }
    // O_CLOEXEC keeps the descriptor out of any program started by exec, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. O_NONBLOCK has no effect on reads from a regular
    // file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = readError(errno, path);
        return std::nullopt;
    }
    struct stat info {};
    // errno is saved at once, before close can overwrite it.
    int statError = ::fstat(fd, &info) != 0 ? errno : 0;
    if (statError || !S_ISREG(info.st_mode)) {
        // A failed fstat reports its own errno, a directory reports EISDIR, and any other
        // non-regular file (FIFO, device, socket) reports EINVAL. Every such failure closes the
        // descriptor before returning.
        int code = statError ? statError : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        *error = readError(code, path);
        return std::nullopt;
    }
    core::Data data;
    // The size is only a hint: the loop reads until end of file, so a file that changes size while
    // being read is still read to its end. A size of 0 reserves nothing.
    data.reserve(static_cast<std::size_t>(info.st_size));
    // 64 KiB chunks, on the stack of the global queue's thread.
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int code = errno;
            ::close(fd);
            *error = readError(code, path);
            return std::nullopt;
        }
        // A read of 0 bytes is end of file, which is the only way out of the loop besides an
        // error.
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return data;
}

}  // namespace

// Exact, case-sensitive lookup: "json" gives "application/json", while "JSON" or an empty
// extension gives nullopt. The keys and values point into the table's string literals, which last
// for the whole program.
std::optional<std::string> RUDFileFetcherWorker::mimeTypeForExtension(std::string_view extension) {
    // Read by fetching threads until the process ends: never destroyed.
    static const auto& table = *[] {
        // Built once, on first call; the language makes that first initialisation safe when
        // several threads call at the same time.
        auto* map = new std::unordered_map<std::string_view, std::string_view>;
        for (const auto& [ext, type] : kMediaTypes) map->emplace(ext, type);
        return map;
    }();
    auto it = table.find(extension);
    if (it == table.end()) return std::nullopt;
    return std::string(it->second);
}

// The answer goes to the main queue when called on the main thread, otherwise to the current
// queue, or to the main queue when there is none. Capturing self keeps the worker alive until it
// has answered.
void RUDFileFetcherWorker::startFetching() {
    core::DispatchQueue answerQueue = core::RunLoop::isMainThread()
                                          ? core::DispatchQueue::main()
                                          : core::DispatchQueue::current().value_or(core::DispatchQueue::main());
    auto self = std::static_pointer_cast<RUDFileFetcherWorker>(ref());
    std::string path = urlRequest()->url().path();
    // For /tmp/a.json the extension is "json", which maps to application/json, the type the JSON
    // decoder worker registers for.
    std::string extension = urlRequest()->url().pathExtension();
    // The path and extension are captured by value, so the background read does not touch the URL
    // request.
    core::DispatchQueue::global().async([self, path, extension, answerQueue] {
        core::ErrorPtr error;
        std::optional<core::Data> data = readRegularFile(path, &error);
        net::HTTPHeaders headers;
        // An unknown extension sets no Content-Type at all, so the fetch stage sees no media type.
        if (auto type = mimeTypeForExtension(extension)) headers.set("Content-Type", *type);
        // mutable lets the data be moved into the completion. The error travels beside status 200,
        // and the fetch stage looks at the error before the status, so a failed read ends the run
        // with this error.
        answerQueue.async([self, data = std::move(data), headers = std::move(headers), error]() mutable {
            // A copy: the completion may replace the worker's block while it runs.
            CompletionBlock completion = self->completionBlock();
            if (completion) completion(200, std::move(data), headers, error);
        });
    });
}
