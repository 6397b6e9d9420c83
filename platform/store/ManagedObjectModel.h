#pragma once
// store::ManagedObjectModel: the entities of one data model, read from a
// model file (see docs/architecture.md, "Object store", for the format).
// A model is immutable once read and shared by everything that uses it, on
// any thread.
//
//   core::ErrorPtr error;
//   auto model = store::ManagedObjectModel::modelAtPath(bundle->pathForResource("KestrelRadio", "mom").value(), &error);
//   const store::EntityDescription* radio = model->entityNamed("Radio");

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/store/EntityDescription.h"

namespace store {

class ManagedObjectModel {
public:
    // Reads "<Model>.mom" (a file) or "<Model>.momd" (a folder holding
    // "<Model>.mom"). Null with *error (ModelReadError) when the file is
    // missing or is not a valid model.
    static std::shared_ptr<const ManagedObjectModel> modelAtPath(const std::string& path, core::ErrorPtr* error);
    // Reads a model from the text of a model file.
    static std::shared_ptr<const ManagedObjectModel> modelFromXML(std::string_view xml, core::ErrorPtr* error);

    const std::string& name() const noexcept { return name_; }
    // Entities in file order.
    const std::vector<const EntityDescription*>& entities() const noexcept { return entityList_; }
    const EntityDescription* entityNamed(std::string_view name) const;

    ManagedObjectModel(const ManagedObjectModel&) = delete;
    ManagedObjectModel& operator=(const ManagedObjectModel&) = delete;

private:
    ManagedObjectModel() = default;
    bool link(core::ErrorPtr* error);
    void assignStorage();

    std::string name_;
    std::vector<std::unique_ptr<EntityDescription>> entities_;
    std::vector<const EntityDescription*> entityList_;
    std::unordered_map<std::string_view, const EntityDescription*> entitiesByName_;
};

}  // namespace store
