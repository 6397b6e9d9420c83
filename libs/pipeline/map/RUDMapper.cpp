#include "libs/pipeline/map/RUDMapper.h"

#include "platform/core/threads/DispatchQueue.h"
#include "libs/pipeline/core/RUDPipelineObject.h"
#include "libs/pipeline/map/RUDMapperWorker.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/memory/HeapGrowth.h"

CORE_DEFINE_CLASS(RUDMapper, RUDPipelineStage)

core::DispatchQueue& RUDMapper::queue() {
    static core::DispatchQueue* queue = new core::DispatchQueue("RUDMapper");  // lives for the process
    return *queue;
}

bool RUDMapper::processInput(const core::Ref<RUDPipelineObject>& run, core::ErrorPtr*) {
    // The stage takes the resources from the run: each one is let go as soon
    // as its record is made, so the resources and the records are not all
    // alive at once.
    core::Value input = run->takeCurrentInput();
    CORE_ASSERT(input.isArray(), "the mapper's input must be an array, not %s", input.typeName());
    queue().async([run, input = std::move(input)]() mutable {
        core::Array mapped;
        mapped.reserve(input.count());
        RUDMapperWorker::NestedRecords nestedRecords;
        core::ErrorPtr error;
        // The records grow the heap: its new pages are put in place a
        // stretch at a time, not faulted in one by one.
        core::HeapGrowth heapGrowth;
        for (core::Value& item : input.mutableArray()) {
            if (core::DispatchQueue::stopping()) return;  // the application ends
            heapGrowth.populate();
            auto resource = item.objectAs<RUDResource>();
            CORE_ASSERT(resource, "the map stage reads resources, not %s", item.typeName());
            // The worker gets the stage's one reference, so that it may move
            // the resource's fields into its record instead of copying them.
            item = core::Value();
            auto worker = RUDMapperWorker::mapperWorkerForResource(std::move(resource));
            worker->setNestedRecords(&nestedRecords);
            core::ErrorPtr workerError;
            core::Value record = worker->mappedResource(&workerError);
            worker.reset();
            if (!record.isNil()) {
                mapped.push_back(std::move(record));
            } else if (workerError) {
                error = workerError;
                break;
            }
        }
        input = core::Value();
        core::Value result = error ? core::Value() : core::Value(std::move(mapped));
        // The records go on by move: the block keeps no copy of them.
        core::DispatchQueue::main().async(
            [run, result = std::move(result), error]() mutable { run->continueWithInput(std::move(result), error); });
    });
    return true;
}
