/*
 * Row count, row objects and selection all come from the one array the owner sets. setObjects
 * posts no content-change notification, so the owner reloads the table itself.
 */
#pragma once
// A section over a fixed array, typically of DODStaticCellDescription.
#include "platform/core/objects/Class.h"
#include <functional>

#include "libs/tablekit/DODSectionDescriptionProtocol.h"

class DODStaticContentSectionDescription : public DODSectionDescriptionProtocol {
    CORE_OBJECT(DODStaticContentSectionDescription)

public:
    const core::Array& objects() const { return objects_; }
    void setObjects(core::Array objects) { objects_ = std::move(objects); }
    std::function<void(const core::Value&)> objectSelectedHandler;

    std::string sectionIdentifier() override;
    std::size_t numberOfRows() override { return objects_.size(); }
    std::optional<bool> canSelectObjects() const override;
    // Always answered, so every tap reaches didSelectObjectAtIndex, even when no handler is set.
    bool answersDidSelectObjectAtIndex() const override { return true; }
    // The object's own handler first, then the section's.
    void didSelectObjectAtIndex(std::size_t index) override;
    // Points at the member array: it stays valid while the section lives, and setObjects changes
    // what it shows.
    const core::Array* objectsInSection() override { return &objects_; }

private:
    core::Array objects_;
};
