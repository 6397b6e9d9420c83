/*
 * Backs a section with a fetch request run in a managed object context. numberOfRows asks the
 * store for a count until objectsInSection or executeFetchRequest has cached the results, and
 * counts the cache from then on. Selection reads the objects through objectsInSection, fetching
 * first if needed.
 */
#include "libs/tablekit/DODSectionDescription.h"

#include <cstdio>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(DODSectionDescription, DODSectionDescriptionProtocol)

core::Ref<DODSectionDescription> DODSectionDescription::make(store::FetchRequest fetchRequest,
                                                             core::Ref<store::ManagedObjectContext> context) {
    // A null context yields no section, so the other methods use context_ without checking it.
    if (!context) return nullptr;
    auto section = std::make_shared<DODSectionDescription>();
    section->fetchRequest_ = std::move(fetchRequest);
    section->context_ = std::move(context);
    return section;
}

std::string DODSectionDescription::sectionIdentifier() {
    // Built on first request from the address, e.g. "section <0x…>", unless setSectionIdentifier
    // has set a non-empty one.
    if (identifier_.empty()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "section <%p>", static_cast<const void*>(this));
        identifier_ = buffer;
    }
    return identifier_;
}

std::size_t DODSectionDescription::numberOfRows() {
    // Once results are cached, the row count comes from them, even if the store has changed since.
    if (cachedResults_) return cachedResults_->size();
    core::ErrorPtr error;
    auto count = context_->countForFetchRequest(fetchRequest_, &error);
    CORE_ASSERT(count.has_value(), "failed to execute request with error %s",
                error ? error->description().c_str() : "unknown");
    return *count;
}

void DODSectionDescription::executeFetchRequest() {
    CORE_CHECK_THREAD(threadChecker_);
    core::ErrorPtr error;
    auto results = context_->executeFetchRequest(fetchRequest_, &error);
    CORE_ASSERT(results.has_value(), "failed to execute request %s", error ? error->description().c_str() : "unknown");
    core::Array objects;
    objects.reserve(results->size());
    for (const auto& object : *results) objects.emplace_back(object);
    // Replaces any earlier cache; each result becomes one element of the array.
    cachedResults_ = std::move(objects);
}

const core::Array* DODSectionDescription::objectsInSection() {
    // Fetches on first use only; later calls reuse the cache until it is cleared.
    if (!cachedResults_) executeFetchRequest();
    return cachedResults_ ? &*cachedResults_ : nullptr;
}

void DODSectionDescription::didSelectObjectAtIndex(std::size_t index) {
    CORE_CHECK_THREAD(threadChecker_);
    auto objects = objectsInSection();
    CORE_ASSERT(index < objects->size(), "row %zu beyond the %zu objects of the section", index, objects->size());
    if (objectSelectedHandler) objectSelectedHandler((*objects)[index]);
}
