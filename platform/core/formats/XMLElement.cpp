/*
 * Reads and edits one libxml2 element node for XMLElement. Each accessor asserts that the node is
 * set, reads the node's fields or calls libxml2's tree API, and copies any xmlChar text into a
 * std::string. The child lookups walk only the direct child list and skip every node that is not
 * an element. Each element they return holds the same document pointer, so every result keeps the
 * document alive. removeChild unlinks a node and hands it to its document, which frees it when the
 * document goes.
 */
#include "platform/core/formats/XMLElement.h"

#include <libxml/tree.h>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/formats/XMLDocument.h"

namespace core {

namespace {

const char* chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Takes ownership of a string that libxml2 allocated, copies it and frees it; a null pointer gives
// "".
std::string takeString(xmlChar* text) {
    if (text == nullptr) return {};
    std::string out(chars(text));
    xmlFree(text);
    return out;
}

// Without a colon only the local name counts, so "entry" matches both "atom:entry" and a plain
// entry. With one, "media:content" needs prefix "media" and local name "content". An element in a
// default namespace has no prefix, so it never matches a prefixed name.
bool matchesName(const xmlNode* node, std::string_view name) {
    std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return name == chars(node->name);
    if (node->ns == nullptr || node->ns->prefix == nullptr) return false;
    return name.substr(0, colon) == chars(node->ns->prefix) && name.substr(colon + 1) == chars(node->name);
}

}  // namespace

int XMLElement::line() const {
    CORE_ASSERT(node_, "_node should not be null");
    // libxml2 reports an unknown line as a value of zero or below; that becomes 0.
    long line = xmlGetLineNo(node_);
    return line > 0 ? static_cast<int>(line) : 0;
}

std::vector<std::string> XMLElement::attributeNames() const {
    CORE_ASSERT(node_, "_node should not be null");
    std::vector<std::string> names;
    for (xmlAttrPtr a = node_->properties; a != nullptr; a = a->next) {
        std::string n;
        if (a->ns && a->ns->prefix) {
            n = chars(a->ns->prefix);
            n += ':';
        }
        n += chars(a->name);
        names.push_back(std::move(n));
    }
    return names;
}

std::string XMLElement::name() const {
    CORE_ASSERT(node_, "_node should not be null");
    std::string out;
    if (node_->ns && node_->ns->prefix) {
        out = chars(node_->ns->prefix);
        out += ':';
    }
    out += chars(node_->name);
    return out;
}

std::string XMLElement::text() const {
    CORE_ASSERT(node_, "_node should not be null");
    return takeString(xmlNodeGetContent(node_));
}

std::optional<std::string> XMLElement::attribute(std::string_view name) const {
    CORE_ASSERT(node_, "_node should not be null");
    // A string_view need not end in a NUL, and libxml2 reads C strings, so the name is copied
    // first.
    std::string key(name);
    xmlChar* value = xmlGetProp(node_, reinterpret_cast<const xmlChar*>(key.c_str()));
    if (value == nullptr) return std::nullopt;
    return takeString(value);
}

std::vector<XMLElement> XMLElement::children() const {
    CORE_ASSERT(node_, "_node should not be null");
    std::vector<XMLElement> out;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) out.push_back(XMLElement(document_, child));
    }
    return out;
}

std::vector<XMLElement> XMLElement::elementsForName(std::string_view name) const {
    CORE_ASSERT(node_, "_node should not be null");
    std::vector<XMLElement> out;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && matchesName(child, name)) out.push_back(XMLElement(document_, child));
    }
    return out;
}

std::optional<XMLElement> XMLElement::firstElementForName(std::string_view name) const {
    CORE_ASSERT(node_, "_node should not be null");
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && matchesName(child, name)) return XMLElement(document_, child);
    }
    return std::nullopt;
}

std::optional<XMLElement> XMLElement::parent() const {
    CORE_ASSERT(node_, "_node should not be null");
    xmlNodePtr up = node_->parent;
    // The root's parent is the document node, not an element, and a detached node has none, so
    // both give nullopt.
    if (up == nullptr || up->type != XML_ELEMENT_NODE) return std::nullopt;
    return XMLElement(document_, up);
}

void XMLElement::setAttribute(std::string_view value, std::string_view name) {
    CORE_ASSERT(node_, "_node should not be null");
    std::string key(name);
    std::string text(value);
    xmlSetProp(node_, reinterpret_cast<const xmlChar*>(key.c_str()), reinterpret_cast<const xmlChar*>(text.c_str()));
}

void XMLElement::removeChild(const XMLElement& child) {
    CORE_ASSERT(child.node_, "_node should not be null");
    // Unlinking does not free the node. The document records it, only once even if the same child
    // is removed twice, and frees it when the document is destroyed.
    xmlUnlinkNode(child.node_);
    child.document_->adoptDetached(child.node_);
}

}  // namespace core
