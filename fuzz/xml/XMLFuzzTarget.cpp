// An XML document through the element layer: a document that parses can be
// walked, read, changed and taken apart without harm; one that does not
// gives an error.

#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "platform/core/formats/XMLDocument.h"
#include "platform/core/formats/XMLElement.h"

namespace fuzz {

namespace {

// Reads everything the decoders read of an element and its descendants.
void walk(const core::XMLElement& element, int depth) {
    KESTREL_FUZZ_CHECK(element.isValid(), "elements of a tree are valid");
    (void)element.name();
    (void)element.text();
    for (const char* name : {"href", "rel", "id", "type"}) (void)element.attribute(name);
    (void)element.elementsForName("entry");
    (void)element.elementsForName("media:content");
    (void)element.firstElementForName("title");
    for (const core::XMLElement& child : element.children()) {
        auto parent = child.parent();
        KESTREL_FUZZ_CHECK(parent && *parent == element, "a child's parent is the element it came from");
        walk(child, depth + 1);
    }
}

}  // namespace

int xmlDocument(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    core::ErrorPtr error;
    auto document = core::XMLDocument::parse(bytes, &error);
    if (!document) {
        KESTREL_FUZZ_CHECK(error != nullptr, "a refused document gives an error");
        return 0;
    }
    auto root = document->root();
    KESTREL_FUZZ_CHECK(root.has_value(), "a parsed document has a root");
    walk(*root, 0);
    // Changing and taking apart: the removed child stays readable, and the
    // document frees it once.
    root->setAttribute("fuzz", "kestrel");
    KESTREL_FUZZ_CHECK(root->attribute("kestrel") == "fuzz", "an attribute set reads back");
    auto children = root->children();
    if (!children.empty()) {
        core::XMLElement removed = children.front();
        root->removeChild(removed);
        (void)removed.text();
        KESTREL_FUZZ_CHECK(root->children().size() == children.size() - 1, "a removed child is gone");
    }
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::xmlDocument)
