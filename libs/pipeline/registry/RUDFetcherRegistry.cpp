/*
 * Builds scheme and path mappings from the classes the plugin loader reports as conforming to the
 * fetcher registration protocol. Each class records its schemes and then each of its paths under
 * each of its own schemes, at its priority; a key that already exists keeps its stored record
 * unless the newcomer has a higher priority.
 */
#include "libs/pipeline/registry/RUDFetcherRegistry.h"

#include "libs/pipeline/registry/RUDRegistrationScan.h"
#include "libs/plugins/HSPluginLoader.h"

CORE_DEFINE_CLASS(RUDFetcherRegistry, core::Object, [](core::ClassBuilder<RUDFetcherRegistry>& c) { c.noFactory(); })

RUDFetcherRegistry::RUDFetcherRegistry() { introspectRuntimeClasses(); }

void RUDFetcherRegistry::introspectRuntimeClasses() {
    for (const core::Class* cls : HSPluginLoader::classesConformingTo(RUDFetcherWorkerRegistrationProtocol)) {
        std::int32_t priority = rud::registrationPriority(*cls);
        std::vector<std::string> schemes = rud::registrationKeys(*cls, "supportedURLScheme", "supportedURLSchemes");
        // Each scheme gets its own record, carrying the class's priority.
        for (const auto& scheme : schemes) registerScheme({cls->name(), scheme, priority});
        // Paths are registered per scheme, and only for the schemes the same class declares.
        for (const auto& path : rud::registrationKeys(*cls, "supportedURLPath", "supportedURLPaths")) {
            for (const auto& scheme : schemes) registerUrlPath({cls->name(), path, priority, scheme});
        }
    }
}

void RUDFetcherRegistry::registerScheme(RUDFetcherWorkerSchemeRegistrationInfo info) {
    for (auto& stored : schemeMapping_) {
        if (stored.scheme != info.scheme) continue;
        // Only a strictly higher priority replaces the stored record: with two classes at 0 for
        // "http", the first one scanned stays.
        if (stored.priority < info.priority) stored = std::move(info);
        return;
    }
    schemeMapping_.push_back(std::move(info));
}

void RUDFetcherRegistry::registerUrlPath(RUDFetcherWorkerURLPathRegistrationInfo info) {
    for (auto& stored : urlPathMapping_) {
        // Path records are keyed by scheme and expression together, so the same expression can map
        // to different classes under different schemes.
        if (stored.scheme != info.scheme || stored.pathRegularExpression != info.pathRegularExpression) continue;
        if (stored.priority < info.priority) stored = std::move(info);
        return;
    }
    urlPathMapping_.push_back(std::move(info));
}

const core::Class* RUDFetcherRegistry::workerClassForURLScheme(std::string_view scheme, std::string_view path) const {
    const RUDFetcherWorkerURLPathRegistrationInfo* kept = nullptr;
    for (const auto& record : urlPathMapping_) {
        if (record.scheme != scheme || !rud::pathMatches(record.pathRegularExpression, path)) continue;
        // The highest priority among all matching records wins; on a tie the earlier record stays.
        if (!kept || record.priority > kept->priority) kept = &record;
    }
    // Records hold class names, resolved here through Class::named.
    return kept ? core::Class::named(kept->workerClassName) : nullptr;
}

const core::Class* RUDFetcherRegistry::workerClassForURLScheme(std::string_view scheme) const {
    // schemeMapping_ holds at most one record per scheme, so the first match is the only one.
    for (const auto& record : schemeMapping_)
        if (record.scheme == scheme) return core::Class::named(record.workerClassName);
    return nullptr;
}
