#pragma once
// RUDFetchedData: a fetched body with its media type (without parameters),
// the URL it was asked from and its text encoding (always UTF-8). The parse
// stage's input.

#include <optional>
#include <string>
#include <utility>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/URL.h"

class RUDFetchedData : public core::Object {
    CORE_OBJECT(RUDFetchedData)
public:
    enum class Encoding { UTF8 };

    RUDFetchedData() = default;
    RUDFetchedData(core::Data data, std::optional<std::string> contentType);

    const core::Data& data() const noexcept { return data_; }
    void setData(core::Data data) { data_ = std::move(data); }
    // Hands the body over and leaves this without it: the parser, the body's
    // last reader, takes it so that it can free it before the tree is built.
    core::Data takeData() { return std::exchange(data_, core::Data()); }
    const std::optional<std::string>& contentType() const noexcept { return contentType_; }
    void setContentType(std::optional<std::string> type) { contentType_ = std::move(type); }
    const core::URL& sourceURL() const noexcept { return sourceURL_; }
    void setSourceURL(core::URL url) { sourceURL_ = std::move(url); }
    Encoding encoding() const noexcept { return encoding_; }
    void setEncoding(Encoding encoding) { encoding_ = encoding; }

private:
    core::Data data_;
    std::optional<std::string> contentType_;
    core::URL sourceURL_;
    Encoding encoding_ = Encoding::UTF8;
};
