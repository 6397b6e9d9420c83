/*
 * Stores and looks up everything through a ContentRegistryTable. The constructor fills the table
 * by scanning the parser protocol's classes.
 */
#include "libs/pipeline/registry/RUDParserRegistry.h"

CORE_DEFINE_CLASS(RUDParserRegistry, core::Object, [](core::ClassBuilder<RUDParserRegistry>& c) { c.noFactory(); })

RUDParserRegistry::RUDParserRegistry() { introspectRuntime(); }

void RUDParserRegistry::introspectRuntime() { table_.scan(RUDParserRegistrationProtocol); }

// Later records follow the table's rule: they replace a stored one only with a strictly higher
// priority.
void RUDParserRegistry::registerParser(RUDParserRegistrationInfo info) { table_.add(info); }

const core::Class* RUDParserRegistry::workerClassForContentType(std::string_view contentType) const {
    return table_.classForContentType(contentType);
}

const core::Class* RUDParserRegistry::workerClassForURL(const core::URL& url) const { return table_.classForURL(url); }
