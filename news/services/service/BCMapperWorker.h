#pragma once
// BCMapperWorker: the steps shared by the news mapper workers. Each worker
// turns one decoded resource of the news service into a mapped resource of
// its entity:
//
// 1. the fields named by its mapping table (attribute <- the first present,
//    non-null key of a list) and the identifier go into a model form of the
//    entity, less the attributes that are purely local (an article's or a
//    dossier's "read"), which a refresh never writes;
// 2. the form cleans them to the attributes' types. A value of the wrong
//    kind (a text where a number is expected, an object where a text is) is
//    left out with one log line: the stored value stays and the run goes on.
//    Any other failure (a required value missing, an unreadable date) fails
//    the whole read, logged, with the form's last error;
// 3. the record is {"entity", "keys": {"identifier"}, "fields", "relations"}.
//
// The identifier under "keys" is the cleaned one, so that the text "12" and
// the number 12 find the same article. An item without an identifier (or
// with one that cannot be an identifier) is skipped with one log line.
// Nested resources (themas of an instance, an article's paragraphs, related
// articles) are mapped by the worker registered for their model name; one
// that fails is logged and left out, and never fails the outer item.
//
// Workers run on the pipeline's map queue and read only the news model's
// entity descriptions there.

#include <string>
#include <vector>

#include "libs/forms/HSModelForm.h"
#include "libs/pipeline/map/RUDMapperWorker.h"
#include "platform/store/EntityDescription.h"

class BCMapperWorker : public RUDMapperWorker {
    CORE_OBJECT(BCMapperWorker)

public:
    struct Mapping {
        std::string attribute;
        std::vector<std::string> keys;  // the first present, non-null one feeds the attribute
    };
    using MappingTable = std::vector<Mapping>;

    core::Value mappedResource(core::ErrorPtr* error) override;

    // bc_mappedEntityNamed:withIdentifier: a reference record that finds or
    // inserts the object and writes only its identifier.
    static core::Value bc_mappedEntityNamed(const std::string& entityName, const core::Value& identifier);
    // bc_mappedResource:error: the record of the resource's own worker; nil
    // (logged) when there is none.
    static core::Value bc_mappedResource(const core::Value& resource, core::ErrorPtr* error);
    // A resource of `modelName` whose identifier is the value's text and
    // whose fields are empty: a bare reference.
    static core::Ref<RUDResource> referenceResource(const std::string& modelName, const core::Value& identifier);

    // The entity of the news model, or null.
    static const store::EntityDescription* newsEntityNamed(const std::string& name);

protected:
    virtual std::string entityName() const = 0;
    virtual const MappingTable& mappingTable() const = 0;
    // Attributes the worker never writes.
    virtual std::vector<std::string> excludedAttributes() const { return {}; }
    // Whether a resource without fields is a bare reference that writes only
    // its identifier (themas and dossiers).
    virtual bool isReferenceWhenEmpty() const { return false; }
    // The identifier given to the form and used as the key.
    virtual core::Value formIdentifier(const RUDResource& resource) const;
    // Values the worker reads itself, given to the form.
    virtual void fillForm(HSModelForm& form, const RUDResource& resource) const {}
    // The relations of the record; false when the worker has none.
    virtual bool buildRelations(const core::Dictionary& fields, const core::Value& cleanedIdentifier,
                                core::Dictionary& relations) const {
        return false;
    }

    // The records of the resources among `elements`, in order; elements that
    // are not resources or fail to map are left out (failures logged).
    static core::Array mappedElements(const core::Array& elements);
    // The record of a nested resource, or nil (logged).
    static core::Value mappedNested(const core::Ref<RUDResource>& resource);
};
