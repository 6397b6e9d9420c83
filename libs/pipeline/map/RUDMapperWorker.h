#pragma once
// RUDMapperWorker: turns one RUDResource into a mapped resource, the record
// that the merge stage applies to the store:
//
//   {"entity": "Radio",                       // the entity to find or create
//    "keys": {"identifier": 3},               // finds the object; not written
//    "fields": {"identifier": 3, "title": "Kestrel"},
//    "relations": {"currentTrack": {...a mapped resource...}}}
//
// Workers register with the mapper registry by model name
// ("RUDMapperRegistration"). They run on the mapper's serial queue and may
// read only the store's entity descriptions there.

#include <functional>
#include <unordered_map>
#include <utility>

#include "libs/pipeline/decode/RUDResource.h"
#include "platform/core/objects/Error.h"

class RUDMapperWorker : public core::Object {
    CORE_OBJECT(RUDMapperWorker)
public:
    // A new worker of the class registered for exactly the resource's model
    // name, or of RUDPassThroughMapperWorker when none.
    // The map stage hands the resource over by move, so that the worker holds
    // it alone and may take its fields (takeFields).
    static core::Ref<RUDMapperWorker> mapperWorkerForResource(core::Ref<RUDResource> resource);

    // The mapped resource (a dictionary), or nil. Nil with an error fails the
    // whole run; nil without one leaves this resource out. The base gives nil.
    virtual core::Value mappedResource(core::ErrorPtr* error);

    const core::Ref<RUDResource>& decodedResource() const noexcept { return decodedResource_; }
    void setDecodedResource(core::Ref<RUDResource> resource) { decodedResource_ = std::move(resource); }

    // The decoded resource's fields, as a dictionary value (empty when it has
    // none), for a mapper that keeps them in its record: moved out of the
    // resource when this worker holds it alone (as the map stage hands it
    // over), so that neither the answer's entries nor their dictionary are
    // copied; copied when someone else still holds the resource. The mapper
    // changes them through mutableDictionary(), which then copies nothing,
    // and puts the value itself into its record. It reads the resource's
    // other properties first: once taken, the resource has no fields left.
    core::Value takeFields();
    // The same for any resource, through the one reference `resource`: a
    // mapper moves a nested resource out of the fields it took and takes that
    // one's fields too.
    static core::Value takeFields(const core::Ref<RUDResource>& resource);

    // The records of nested resources made so far in one run of the map
    // stage, by resource. The decoder makes one resource of a nested object
    // that repeats in the answer (the same owner in every item), so every
    // item holding it may share one record of it too. Each entry holds its
    // resource, so an address in the table is never another resource's.
    using NestedRecords = std::unordered_map<const RUDResource*, std::pair<core::Ref<RUDResource>, core::Value>>;
    void setNestedRecords(NestedRecords* records) { nestedRecords_ = records; }

    // The record of a nested resource: `map(nested)` the first time the run
    // meets it, the same record again when another item holds the same
    // resource. A resource that nobody else holds is mapped without being
    // remembered. Without a table (a worker used outside the map stage),
    // simply `map(nested)`.
    core::Value recordForNestedResource(const core::Ref<RUDResource>& nested,
                                        const std::function<core::Value(const core::Ref<RUDResource>&)>& map);

private:
    core::Ref<RUDResource> decodedResource_;
    NestedRecords* nestedRecords_ = nullptr;
};

// The default mapper: {"entity": model name, "keys": {"uuid": identifier},
// "fields": fields and "uuid" = the identifier (as a text)}. A resource
// without a model name gives an empty record, which the merge stage leaves
// out; one without an identifier gives nothing.
class RUDPassThroughMapperWorker : public RUDMapperWorker {
    CORE_OBJECT(RUDPassThroughMapperWorker)
public:
    core::Value mappedResource(core::ErrorPtr* error) override;
};
