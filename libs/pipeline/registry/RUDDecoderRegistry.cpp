/*
 * Fills its table once, from the singleton's constructor, by scanning for classes that declare the
 * decoder registration protocol. registerDecoder adds records later, and lookups by content type
 * or URL go to the table.
 */
#include "libs/pipeline/registry/RUDDecoderRegistry.h"

CORE_DEFINE_CLASS(RUDDecoderRegistry, core::Object, [](core::ClassBuilder<RUDDecoderRegistry>& c) { c.noFactory(); })

RUDDecoderRegistry::RUDDecoderRegistry() { introspectRuntime(); }

void RUDDecoderRegistry::introspectRuntime() { table_.scan(RUDDecoderRegistrationProtocol); }

void RUDDecoderRegistry::registerDecoder(RUDDecoderRegistrationInfo info) { table_.add(info); }

const core::Class* RUDDecoderRegistry::workerClassForContentType(std::string_view contentType) const {
    return table_.classForContentType(contentType);
}

const core::Class* RUDDecoderRegistry::workerClassForURL(const core::URL& url) const { return table_.classForURL(url); }
