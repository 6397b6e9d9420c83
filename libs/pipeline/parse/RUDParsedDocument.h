#pragma once
// RUDParsedDocument: a parsed answer, as decoders read it: `content` (the
// JSON value, or a CDWXMLContent holding the XML document), `contentType` (a
// label of the parser that made it: "application/json" or "application/xml";
// nil for an empty body) and `documentURL` (where the answer came from).

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"
#include "platform/core/formats/XMLDocument.h"

class RUDParsedDocument : public core::Object {
    CORE_OBJECT(RUDParsedDocument)
public:
    static core::Ref<RUDParsedDocument> documentWithContent(core::Value content, std::optional<std::string> type);

    core::Value content() const;
    void setContent(core::Value content);
    // Hands the content over and leaves the document without it: the decoder
    // that reads the answer last takes it, so that it alone holds the parsed
    // tree and can turn it into resources in place instead of copying it.
    core::Value takeContent();
    std::optional<std::string> contentType() const;
    void setContentType(std::optional<std::string> type);
    std::optional<core::URL> documentURL() const;
    void setDocumentURL(std::optional<core::URL> url);

private:
    mutable std::mutex mutex_;
    core::Value content_;
    std::optional<std::string> contentType_;
    std::optional<core::URL> documentURL_;
};

// The content of a parsed XML answer: the XML document, as an object that a
// core::Value can carry.
class CDWXMLContent : public core::Object {
    CORE_OBJECT(CDWXMLContent)
public:
    CDWXMLContent() = default;
    explicit CDWXMLContent(std::shared_ptr<core::XMLDocument> document) : document_(std::move(document)) {}
    const std::shared_ptr<core::XMLDocument>& document() const noexcept { return document_; }

private:
    std::shared_ptr<core::XMLDocument> document_;
};
