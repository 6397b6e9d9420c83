#include "libs/pipeline/atom/RUDAtomDecoderWorker.h"

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/formats/XMLElement.h"

CORE_DEFINE_CLASS(RUDAtomDecoderWorker, RUDDecoderWorker, [](core::ClassBuilder<RUDAtomDecoderWorker>& c) {
    c.protocols({"RUDDecoderRegistration"});
    // The label the XML parser gives every document it makes.
    c.classFunction("supportedContentType", [](const core::Value&) { return core::Value("application/xml"); });
})

namespace {

// Stores the text of each child of the given name; the last one wins.
void storeTexts(const core::XMLElement& parent, std::initializer_list<const char*> names, core::Dictionary& fields) {
    for (const char* name : names)
        for (const core::XMLElement& child : parent.elementsForName(name)) fields.set(name, child.text());
}

// Stores each "link" child's href: under "link" + rel when the link has a rel
// value, under "linkhref" when it has no rel at all (the feed's links are
// all read as the latter). A link without href gives nothing.
void storeLinks(const core::XMLElement& parent, bool byRel, core::Dictionary& fields) {
    for (const core::XMLElement& link : parent.elementsForName("link")) {
        std::optional<std::string> href = link.attribute("href");
        if (!href) continue;
        std::optional<std::string> rel = byRel ? link.attribute("rel") : std::nullopt;
        if (!rel)
            fields.set("linkhref", *href);
        else if (!rel->empty())
            fields.set("link" + *rel, *href);
    }
}

// The "categories" field: one dictionary per category with a non-empty
// term, scheme or label.
void storeCategories(const core::XMLElement& entry, core::Dictionary& fields) {
    core::Array categories;
    for (const core::XMLElement& category : entry.elementsForName("category")) {
        core::Dictionary values;
        for (const char* name : {"term", "scheme", "label"}) {
            std::optional<std::string> value = category.attribute(name);
            if (value && !value->empty()) values.set(name, *value);
        }
        if (!values.empty()) categories.push_back(core::Value(std::move(values)));
    }
    if (!categories.empty()) fields.set("categories", core::Value(std::move(categories)));
}

// Whether the "id" field holds an identifier: RFC 4287 requires one, and an
// empty or blank text identifies nothing.
bool hasIdentifier(const core::Dictionary& fields) {
    const core::Value& id = fields.get("id");
    return id.isString() && id.string().find_first_not_of(" \t\r\n") != std::string::npos;
}

core::Ref<RUDResource> makeResource(const char* modelName, core::Dictionary fields) {
    auto resource = std::make_shared<RUDResource>();
    resource->setModelName(core::Value(modelName));
    resource->setIdentifier(fields.get("id"));
    resource->setFields(std::move(fields));
    return resource;
}

core::Ref<RUDResource> entryResource(const core::XMLElement& entry) {
    core::Dictionary fields;
    storeTexts(entry, {"title", "summary", "id", "updated"}, fields);
    for (const core::XMLElement& summary : entry.elementsForName("summary"))
        if (auto type = summary.attribute("type")) fields.set("summarytype", *type);
    storeCategories(entry, fields);
    storeLinks(entry, true, fields);
    return makeResource("atom.entry", std::move(fields));
}

// The element's name without its namespace prefix ("atom:feed" gives "feed").
std::string localName(const core::XMLElement& element) {
    std::string name = element.name();
    std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

core::ErrorPtr notAFeed(const std::string& why) {
    return core::Error::make(RUDDecoderErrorDomain, RUDDecoderErrorUnexpectedDocument, why);
}

}  // namespace

bool RUDAtomDecoderWorker::decodeWithCompletionBlock(CompletionBlock completionBlock) {
    setCompletionBlock(std::move(completionBlock));
    auto self = std::static_pointer_cast<RUDAtomDecoderWorker>(ref());
    core::DispatchQueue::global().async([self] {
        auto content = self->document()->content().objectAs<CDWXMLContent>();
        std::optional<core::XMLElement> root;
        if (content && content->document()) root = content->document()->root();
        if (!root || localName(*root) != "feed") {
            self->completeOnMainQueue(core::Value(), notAFeed("the answer is not an Atom feed"));
            return;
        }

        core::Dictionary fields;
        storeTexts(*root, {"title", "subtitle", "id", "updated", "rights"}, fields);
        for (const core::XMLElement& author : root->elementsForName("author"))
            for (const core::XMLElement& name : author.elementsForName("name")) fields.set("authorname", name.text());
        storeLinks(*root, false, fields);
        if (!hasIdentifier(fields)) {
            self->completeOnMainQueue(core::Value(), notAFeed("the Atom feed has no id"));
            return;
        }

        core::Array entries;
        for (const core::XMLElement& element : root->elementsForName("entry")) {
            auto entry = entryResource(element);
            if (!hasIdentifier(entry->fields())) {
                CORE_LOG("skipping an Atom entry without id: %@", core::Value(entry->fields()));
                continue;
            }
            entries.push_back(core::Value(entry));
        }
        fields.set("entries", core::Value(std::move(entries)));
        self->completeOnMainQueue(core::Value(core::Array{core::Value(makeResource("atom.feed", std::move(fields)))}),
                                  nullptr);
    });
    return true;
}
