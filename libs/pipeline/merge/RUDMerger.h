#pragma once
// RUDMerger: the merge stage. Writes the run's mapped resources into a child
// context of the caller's context on the serial queue "RUDMerger", saves
// once (which pushes the changes into the caller's context), and hands the
// merged objects, as objects of the caller's context and in the order of the
// resources, to the run on the main thread.
//
// A bad value from the server, keys that the named entity does not have, or
// a failed save end the run with an error and leave the caller's context as
// it was.

#include "libs/pipeline/core/RUDPipelineStage.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/store/ManagedObjectContext.h"

class RUDMerger : public RUDPipelineStage {
    CORE_OBJECT(RUDMerger)
public:
    RUDMerger() = default;
    explicit RUDMerger(core::Ref<store::ManagedObjectContext> context) : context_(std::move(context)) {}

    static core::DispatchQueue& queue();
    bool processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr* error) override;

    core::Ref<store::ManagedObjectContext> managedObjectContext() const;
    void setManagedObjectContext(core::Ref<store::ManagedObjectContext> context);

private:
    mutable std::mutex mutex_;
    core::Ref<store::ManagedObjectContext> context_;
};
