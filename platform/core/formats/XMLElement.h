#pragma once
// core::XMLElement: one element of a core::XMLDocument. An element holds its
// document alive (a shared reference), so it can be kept, copied and passed
// around after everything else has let go of the document.
//
//   auto feed = doc->root();
//   std::string title = feed->firstElementForName("title")->text();
//   std::optional<std::string> href = feed->firstElementForName("link")->attribute("href");

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

namespace core {

class XMLDocument;

class XMLElement {
public:
    // An element that names no node; only good for comparing and asserting.
    XMLElement() = default;

    bool isValid() const noexcept { return node_ != nullptr; }
    const std::shared_ptr<XMLDocument>& document() const noexcept { return document_; }

    // The name as written, with its namespace prefix if any ("atom:entry").
    std::string name() const;
    // The line of the document on which the element starts (1 for the first),
    // so that readers of hand-written files can point at a fault; 0 when
    // unknown.
    int line() const;
    // The text of the element and all its descendants; "" when it has none.
    std::string text() const;
    // The attribute's value; nullopt when the element has no such attribute.
    std::optional<std::string> attribute(std::string_view name) const;

    // The element's attribute names in document order.
    std::vector<std::string> attributeNames() const;
    // Child elements in document order (text, comments and the like skipped).
    std::vector<XMLElement> children() const;
    // Child elements whose local name is `name`, whatever their namespace, so
    // that a feed with a default namespace reads like one without. A name
    // with a prefix ("media:content") matches that prefix and local name.
    std::vector<XMLElement> elementsForName(std::string_view name) const;
    std::optional<XMLElement> firstElementForName(std::string_view name) const;
    // The parent element; nullopt for the root and for a detached element.
    std::optional<XMLElement> parent() const;

    // Sets the attribute, creating it or replacing its value.
    void setAttribute(std::string_view value, std::string_view name);
    // Detaches `child` from wherever it is in its tree (it need not be a child
    // of this element). The detached element stays readable as long as
    // anything refers to it and is freed with its document, exactly once.
    void removeChild(const XMLElement& child);

    friend bool operator==(const XMLElement& a, const XMLElement& b) { return a.node_ == b.node_; }

private:
    friend class XMLDocument;
    XMLElement(std::shared_ptr<XMLDocument> document, _xmlNode* node) : document_(std::move(document)), node_(node) {}

    std::shared_ptr<XMLDocument> document_;
    _xmlNode* node_ = nullptr;
};

}  // namespace core
