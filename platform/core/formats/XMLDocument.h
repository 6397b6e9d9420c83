#pragma once
// core::XMLDocument: an XML document parsed from memory with libxml2, read
// (and lightly edited) through core::XMLElement.
//
// Parsing never touches the network or the file system: no DTD is loaded, no
// entity is substituted, and a document that declares entities at all is
// refused, which shuts out external-entity reads and entity-expansion bombs.
// libxml2's own limits (depth, text size) stay on.
//
//   core::ErrorPtr error;
//   auto doc = core::XMLDocument::parse(body, &error);
//   if (doc) for (auto& entry : doc->root()->elementsForName("entry")) use(entry.text());
//
// A document is not thread-safe; hand it from thread to thread, never share
// it between threads at the same time.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/core/formats/XMLElement.h"

struct _xmlDoc;
struct _xmlNode;

namespace core {

class XMLDocument : public std::enable_shared_from_this<XMLDocument> {
public:
    static constexpr const char* ErrorDomain = "core.XML";
    // Error code of a document refused for declaring entities; other codes
    // are libxml2's own error numbers.
    static constexpr long EntityDeclarationError = 1000;
    // User-info key of a parse error: the line of the fault (an integer).
    static constexpr const char* LineKey = "line";

    // Null with *error set when `bytes` is no well-formed document. Without
    // `encoding` the document's own declaration (else UTF-8) decides.
    static std::shared_ptr<XMLDocument> parse(std::string_view bytes, ErrorPtr* error = nullptr,
                                              const char* encoding = nullptr);
    ~XMLDocument();
    XMLDocument(const XMLDocument&) = delete;
    XMLDocument& operator=(const XMLDocument&) = delete;

    // The root element; nullopt only when it has been detached.
    std::optional<XMLElement> root();

private:
    friend class XMLElement;
    explicit XMLDocument(_xmlDoc* doc) : doc_(doc) {}
    // Keeps a node detached from this document's tree until the document goes
    // away, so that element objects that still name it stay valid and the
    // node is freed exactly once.
    void adoptDetached(_xmlNode* node);

    _xmlDoc* doc_;
    std::vector<_xmlNode*> detached_;
};

}  // namespace core
