#pragma once
// KRMapperWorker: the steps shared by the radio mapper workers. Each worker
// turns one decoded resource of the radio service into a mapped resource of
// its entity:
//
// 1. the fields named by its mapping table (attribute <- field key) and the
//    identifier go into a model form of the entity (less the attributes the
//    worker leaves out), with the worker's fixed values;
// 2. the form cleans them to the attributes' types; an item that does not
//    validate fails the whole read (logged, and the error is returned);
// 3. the record is {"entity", "keys": {"identifier"}, "fields", "relations"}.
//
// The identifier under "keys" is the cleaned one, so that the text "3" and
// the number 3 find the same stored object. Workers run on the pipeline's map
// queue and read only the radio model's entity descriptions there.

#include <string>
#include <utility>
#include <vector>

#include "libs/forms/HSModelForm.h"
#include "libs/pipeline/map/RUDMapperWorker.h"
#include "platform/store/EntityDescription.h"

class KRMapperWorker : public RUDMapperWorker {
    CORE_OBJECT(KRMapperWorker)

public:
    using MappingTable = std::vector<std::pair<std::string, std::string>>;

    core::Value mappedResource(core::ErrorPtr* error) override;

    // A reference record for the object of `entityName` with that identifier:
    // {"entity", "keys": {"identifier"}, "fields": {"identifier"},
    // "existing": true}: the merge links to the stored object (or one the
    // same answer makes) and makes none, so that a track names a radio
    // without inventing it. The identifier is first converted to the
    // entity's identifier type; nil when the entity is unknown or the
    // identifier cannot be converted.
    static core::Value mappedEntityNamed(const std::string& entityName, const core::Value& identifier);
    // Maps a nested resource with the worker registered for it; nil (logged)
    // when that worker gives no record. Anything but a resource gives nil.
    static core::Value mappedResource(const core::Value& resource, core::ErrorPtr* error);

    // The entity of the radio model, or null.
    static const store::EntityDescription* radioEntityNamed(const std::string& name);

protected:
    virtual std::string entityName() const = 0;
    virtual const MappingTable& mappingTable() const = 0;
    virtual std::vector<std::string> excludedAttributes() const { return {}; }
    // Fixed values and values the worker reads itself, given to the form.
    virtual void fillForm(HSModelForm& form, const core::Dictionary& fields) const {}
    // The relations of the record; false when the worker has none (the
    // record then carries no "relations").
    virtual bool buildRelations(const core::Dictionary& fields, core::Dictionary& relations,
                                core::ErrorPtr* error) const {
        return false;
    }
};
