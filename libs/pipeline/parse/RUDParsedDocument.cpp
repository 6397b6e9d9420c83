/*
 * Stores a parsed answer's content, content type and source URL, with every getter and setter
 * taking the one mutex so that the parsing queue and the stages reading the document can use it
 * without racing. documentWithContent fills the content and type; whoever builds the document sets
 * the URL afterwards.
 */
#include "libs/pipeline/parse/RUDParsedDocument.h"

#include <utility>

CORE_DEFINE_CLASS(RUDParsedDocument, core::Object)
CORE_DEFINE_CLASS(CDWXMLContent, core::Object)

core::Ref<RUDParsedDocument> RUDParsedDocument::documentWithContent(core::Value content,
                                                                    std::optional<std::string> type) {
    auto document = std::make_shared<RUDParsedDocument>();
    document->setContent(std::move(content));
    document->setContentType(std::move(type));
    return document;
}

core::Value RUDParsedDocument::content() const {
    std::lock_guard lock(mutex_);
    return content_;
}
void RUDParsedDocument::setContent(core::Value content) {
    std::lock_guard lock(mutex_);
    content_ = std::move(content);
}
core::Value RUDParsedDocument::takeContent() {
    std::lock_guard lock(mutex_);
    // Leaves a null Value behind, so a second takeContent or a later content() returns null.
    return std::exchange(content_, core::Value());
}
std::optional<std::string> RUDParsedDocument::contentType() const {
    std::lock_guard lock(mutex_);
    return contentType_;
}
void RUDParsedDocument::setContentType(std::optional<std::string> type) {
    std::lock_guard lock(mutex_);
    contentType_ = std::move(type);
}
std::optional<core::URL> RUDParsedDocument::documentURL() const {
    std::lock_guard lock(mutex_);
    return documentURL_;
}
void RUDParsedDocument::setDocumentURL(std::optional<core::URL> url) {
    std::lock_guard lock(mutex_);
    documentURL_ = std::move(url);
}
