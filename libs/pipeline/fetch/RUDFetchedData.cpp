/*
 * Registers the fetched-data class and builds one from a body and its media type.
 */
#include "libs/pipeline/fetch/RUDFetchedData.h"

CORE_DEFINE_CLASS(RUDFetchedData, core::Object)

RUDFetchedData::RUDFetchedData(core::Data data, std::optional<std::string> contentType)
    : data_(std::move(data)), contentType_(std::move(contentType)) {}
