#include "platform/core/formats/XMLDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace core {

namespace {

// No network, no DTD loading, no entity substitution (XML_PARSE_NOENT and
// XML_PARSE_DTDLOAD are left out on purpose) and no XML_PARSE_HUGE, so
// libxml2's size and depth limits apply. Errors come back as values instead
// of being printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool declaresEntities(const xmlDtd* dtd) {
    return dtd != nullptr && (dtd->entities != nullptr || dtd->pentities != nullptr);
}

// A person reads a sentence of their own; libxml2's text is for the log.
ErrorPtr makeXMLError(long code, std::string message, int line = 0) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    Dictionary info{{Error::LocalizedDescriptionKey, "Les données reçues sont illisibles."},
                    {Error::DebugDescriptionKey, std::move(message)}};
    // The line of the fault, for readers of hand-written files.
    if (line > 0) info.set(XMLDocument::LineKey, line);
    return Error::make(XMLDocument::ErrorDomain, code, std::move(info));
}

}  // namespace

std::shared_ptr<XMLDocument> XMLDocument::parse(std::string_view bytes, ErrorPtr* error, const char* encoding) {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });

    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        if (error) *error = makeXMLError(XML_ERR_NO_MEMORY, "the document is too large");
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        if (error) *error = makeXMLError(XML_ERR_NO_MEMORY, "cannot create an XML parser");
        return nullptr;
    }
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, kParseOptions);
    if (doc == nullptr || !context->wellFormed) {
        const xmlError* last = xmlCtxtGetLastError(context);
        if (error) {
            *error = last && last->code != XML_ERR_OK
                         ? makeXMLError(last->code, last->message ? last->message : "malformed XML", last->line)
                         : makeXMLError(XML_ERR_DOCUMENT_EMPTY, "malformed XML");
        }
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(context);
        return nullptr;
    }
    xmlFreeParserCtxt(context);
    // Entities are never substituted while parsing, but reading the text of
    // an element expands them; a few declarations can stand for gigabytes.
    // No document this system reads needs them.
    if (declaresEntities(doc->intSubset) || declaresEntities(doc->extSubset)) {
        xmlFreeDoc(doc);
        if (error) *error = makeXMLError(EntityDeclarationError, "documents that declare entities are not accepted");
        return nullptr;
    }
    return std::shared_ptr<XMLDocument>(new XMLDocument(doc));
}

XMLDocument::~XMLDocument() {
    // Detached nodes first: freeing a node reads its document's dictionary.
    for (xmlNodePtr node : detached_) xmlFreeNode(node);
    xmlFreeDoc(doc_);
}

std::optional<XMLElement> XMLDocument::root() {
    xmlNodePtr node = xmlDocGetRootElement(doc_);
    if (node == nullptr) return std::nullopt;
    return XMLElement(shared_from_this(), node);
}

void XMLDocument::adoptDetached(_xmlNode* node) {
    if (std::find(detached_.begin(), detached_.end(), node) == detached_.end()) detached_.push_back(node);
}

}  // namespace core
