#pragma once
// store::FetchRequest: what to fetch from a context: an entity (its
// sub-entities' objects included), an optional predicate, sort descriptors,
// a limit and an offset. The context's unsaved inserts, changes and deletes
// are reflected in the results.
//
//   store::FetchRequest request("Track");
//   request.setPredicate(store::Predicate::withFormat("radio == %@", {radio}));
//   request.setSortDescriptors({{"dateCreated", false}});
//   auto tracks = context->executeFetchRequest(request, &error);

#include <cstddef>
#include <string>
#include <vector>

#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

namespace store {

class FetchRequest {
public:
    FetchRequest() = default;
    explicit FetchRequest(std::string entityName) : entityName_(std::move(entityName)) {}

    const std::string& entityName() const noexcept { return entityName_; }
    void setEntityName(std::string name) { entityName_ = std::move(name); }
    const PredicateRef& predicate() const noexcept { return predicate_; }
    void setPredicate(PredicateRef predicate) { predicate_ = std::move(predicate); }
    const std::vector<SortDescriptor>& sortDescriptors() const noexcept { return sortDescriptors_; }
    void setSortDescriptors(std::vector<SortDescriptor> sorts) { sortDescriptors_ = std::move(sorts); }
    // 0: no limit.
    std::size_t fetchLimit() const noexcept { return fetchLimit_; }
    void setFetchLimit(std::size_t limit) { fetchLimit_ = limit; }
    std::size_t fetchOffset() const noexcept { return fetchOffset_; }
    void setFetchOffset(std::size_t offset) { fetchOffset_ = offset; }
    // Whether unsaved changes of the context (and its parents) count; on by default.
    bool includesPendingChanges() const noexcept { return includesPendingChanges_; }
    void setIncludesPendingChanges(bool include) { includesPendingChanges_ = include; }

private:
    std::string entityName_;
    PredicateRef predicate_;
    std::vector<SortDescriptor> sortDescriptors_;
    std::size_t fetchLimit_ = 0;
    std::size_t fetchOffset_ = 0;
    bool includesPendingChanges_ = true;
};

}  // namespace store
