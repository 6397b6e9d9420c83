#include "platform/core/diagnostics/Log.h"

#include <errno.h>
#include <syslog.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"

namespace core {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& sink() {
    static LogSink s;
    return s;
}

void openSystemLog() {
    static std::once_flag once;
    // The system log names the program by its executable (kestrel-radio,
    // kestrel-news), whether or not it has named its folders yet (a line
    // may come first, or say that it forgot); openlog keeps the pointer,
    // which lives as long as the process.
    std::call_once(once, [] { openlog(program_invocation_short_name, LOG_PID, LOG_USER); });
}

// Formats one integer or double conversion with printf itself, so that flags,
// widths and precisions behave exactly as printf's.
std::string formatScalar(const std::string& spec, const Value& v) {
    char conv = spec.back();
    char buf[128];
    switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c': {
            // Normalise the length modifier to long long.
            std::string head = spec.substr(0, spec.size() - 1);
            while (!head.empty() && (head.back() == 'l' || head.back() == 'h' || head.back() == 'z' ||
                                     head.back() == 'q' || head.back() == 'j' || head.back() == 't'))
                head.pop_back();
            long long n = v.isNumber() ? v.integerValue()
                                       : (v.isNilOrNull() ? 0
                                          : v.isString()  ? std::atoll(v.string().c_str())
                                                          : 0);
            if (conv == 'c') {
                std::snprintf(buf, sizeof buf, (head + "c").c_str(), static_cast<int>(n));
            } else {
                std::snprintf(buf, sizeof buf, (head + "ll" + conv).c_str(), n);
            }
            return buf;
        }
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'e':
        case 'E': {
            std::string head = spec.substr(0, spec.size() - 1);
            while (!head.empty() && (head.back() == 'l' || head.back() == 'L')) head.pop_back();
            double d = v.isNumber() || v.isDate() ? v.doubleValue() : 0.0;
            std::snprintf(buf, sizeof buf, (head + conv).c_str(), d);
            return buf;
        }
        default:
            return spec;
    }
}

// The markers that compilers put in a lambda's pretty function name after the
// enclosing function: "f(int)::<lambda(bool)>", "auto f(int)::(anonymous
// class)::operator()(bool) const".
constexpr std::string_view kLambdaMarkers[] = {"::<lambda", "::(anonymous class)", "::(lambda at "};

bool isIdentifierCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '~';
}

// The name of the function whose signature `signature` is ("auto ns::S::m(int,
// std::function<void(bool)>) const"): the last scope's name before the
// parameter list, without template arguments. Empty when there is none.
std::string enclosingName(std::string_view signature) {
    std::size_t close = signature.rfind(')');
    if (close == std::string_view::npos) return {};
    int depth = 0;
    std::size_t open = std::string_view::npos;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (signature[i] == ')') ++depth;
        if (signature[i] == '(' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open == std::string_view::npos) return {};
    std::string_view head = signature.substr(0, open);
    if (std::size_t op = head.rfind("operator"); op != std::string_view::npos &&
                                                 (op == 0 || !isIdentifierCharacter(head[op - 1])) &&
                                                 op + 8 < head.size() && !isIdentifierCharacter(head[op + 8])) {
        return std::string(head.substr(op));
    }
    // Template arguments ("t<int>") are not part of the name.
    std::size_t end = head.size();
    if (end > 0 && head[end - 1] == '>') {
        int angles = 0;
        for (std::size_t i = end; i-- > 0;) {
            if (head[i] == '>') ++angles;
            if (head[i] == '<' && --angles == 0) {
                end = i;
                break;
            }
        }
    }
    std::size_t start = end;
    while (start > 0 && isIdentifierCharacter(head[start - 1])) --start;
    return std::string(head.substr(start, end - start));
}

}  // namespace

const char* functionName(const char* function, const char* prettyFunction) noexcept {
    if (!function || !prettyFunction || std::strcmp(function, "operator()") != 0) return function;
    std::string_view pretty(prettyFunction);
    std::size_t marker = std::string_view::npos;
    for (std::string_view m : kLambdaMarkers) marker = std::min(marker, pretty.find(m));
    // A function object's own operator() keeps its name.
    if (marker == std::string_view::npos) return function;
    try {
        std::string name = enclosingName(pretty.substr(0, marker));
        if (name.empty()) return function;
        // Kept for the rest of the process: a log line and an assertion use
        // the pointer. There are as many names as lambdas that log.
        static std::mutex mutex;
        static auto* names = new std::set<std::string, std::less<>>();
        std::lock_guard lock(mutex);
        return names->insert(std::move(name)).first->c_str();
    } catch (...) {
        return function;
    }
}

LogArg::LogArg(const std::shared_ptr<const Error>& e) : v_(e ? Value(e->description()) : Value()) {}

std::string formatString(std::string_view format, std::initializer_list<LogArg> args) {
    std::string out;
    out.reserve(format.size() + 32);
    auto arg = args.begin();
    auto next = [&]() -> const Value& {
        static const Value nil;
        if (arg == args.end()) return nil;
        return (arg++)->value();
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= format.size()) {
            out += '%';
            break;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Collect flags, width, precision and length up to the conversion.
        std::size_t j = i + 1;
        while (j < format.size() &&
               std::string_view("-+ #0123456789.*lhqLzjt").find(format[j]) != std::string_view::npos)
            ++j;
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        std::string spec(format.substr(i, j - i + 1));
        char conv = format[j];
        i = j;
        if (conv == '@' || conv == 's') {
            const Value& v = next();
            std::string text = v.isNil() && conv == 's' ? "(null)" : v.description();
            // Honour a width such as "%-10s".
            std::string head = spec.substr(1, spec.size() - 2);
            if (!head.empty() && head.find('*') == std::string::npos) {
                bool left = head[0] == '-';
                int width = std::atoi(head.c_str() + (left ? 1 : 0));
                if (static_cast<int>(text.size()) < width) {
                    std::string padding(static_cast<std::size_t>(width) - text.size(), ' ');
                    text = left ? text + padding : padding + text;
                }
            }
            out += text;
        } else {
            out += formatScalar(spec, next());
        }
    }
    return out;
}

void logLine(const char* function, int line, std::string_view message) {
    char prefix[256];
    std::snprintf(prefix, sizeof prefix, "%s:%03d ", function ? function : "?", line);
    std::string text = prefix;
    text.append(message);
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        if (sink()) {
            sink()(text);
            return;
        }
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    openSystemLog();
    syslog(LOG_NOTICE, "%s", text.c_str());
}

void setLogSink(LogSink s) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(s);
}

void assertionFailed(const char* function, int line, const char* condition, const char* format, ...) {
    char message[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    // Assertions always reach stderr, even while a test captures log lines.
    std::fprintf(stderr, "%s:%03d Assertion failure (%s): %s\n", function, line, condition, message);
    std::fflush(stderr);
    openSystemLog();
    syslog(LOG_ERR, "%s:%03d Assertion failure (%s): %s", function, line, condition, message);
    std::abort();
}

}  // namespace core
