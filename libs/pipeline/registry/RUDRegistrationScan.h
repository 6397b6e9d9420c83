#pragma once
// Helpers shared by the four worker registries: reading a worker class's
// registration class methods, and testing a URL path against a registered
// regular expression.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Class.h"

#include "libs/pipeline/registry/RUDRegistrationInfo.h"
#include "platform/core/formats/URL.h"

namespace rud {

// The records of the parser and decoder registries: by exact content type,
// and by path expression. A stored record keeps its key unless a new one has
// a strictly higher priority; path lookups keep the first match met unless a
// later one has a strictly higher priority.
class ContentRegistryTable {
public:
    // Scans the classes that declare `protocol` themselves.
    void scan(std::string_view protocol);
    void add(const RUDContentRegistrationInfo& info);
    const core::Class* classForContentType(std::string_view contentType) const;
    const core::Class* classForURL(const core::URL& url) const;

private:
    std::vector<RUDContentRegistrationInfo> byContentType_;
    std::vector<RUDContentRegistrationInfo> byPath_;
};

// The class's registrationPriority, or 0 when it does not answer it.
std::int32_t registrationPriority(const core::Class& cls);

// The single-key method's answer followed by every element of the list
// method's answer, each once, in that order ("supportedURLScheme" and
// "supportedURLSchemes", for example). Non-string answers are ignored.
std::vector<std::string> registrationKeys(const core::Class& cls, std::string_view single, std::string_view list);

// Whether `expression` (a Perl-style regular expression, GLib's, default
// options; a path that is not UTF-8 reads with replacement characters) finds a
// match anywhere in `path`. Compiled expressions are cached; an expression
// that does not compile never matches (and is logged once).
bool pathMatches(const std::string& expression, std::string_view path);

// The path as the registries match it: percent-decoded, without query or
// fragment, with a trailing slash removed.
std::string registryPath(const core::URL& url);

}  // namespace rud
