#pragma once
// BCLimitOffsetRemoteArrayController: a remote list read one page at a time,
// by offset ("de") and count ("a"), whose content grows page by page. A
// subclass passes the paging options to its client call in
// listObjectsRemotelyWithOptions. The screens drive the paging: while
// hasRetrievedAll is false they offer more, and then call setNextRange and
// list.
//
//   controller->list();            // the first page: {"de": 0, "a": 15}
//   controller->setNextRange();
//   controller->list();            // {"de": 15, "a": 15}, appended
//
// An answer to a request that a page change overtook is dropped: its read
// ends without a completion, and once no read is left the remote state goes
// back to what it was. A page is appended only right after the pages already
// held: when an earlier page is missing (its read failed or
// was dropped), the next list asks for that page again instead of leaving a
// gap.
//
// Main thread only; the page range and the pending requests are guarded by
// the controller's own serial queue.

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "news/services/lists/BCRemoteArrayController.h"
#include "platform/core/threads/DispatchQueue.h"

struct BCRange {
    std::uint32_t location = 0;  // the offset of the page's first object
    std::uint32_t length = 0;    // the page size
};

class BCLimitOffsetRemoteArrayController : public BCRemoteArrayController {
    CORE_OBJECT(BCLimitOffsetRemoteArrayController)

public:
    static constexpr std::uint32_t PageSize = 15;

    BCLimitOffsetRemoteArrayController();

    // Back to the first page; forgets the pending requests and clears hasRetrievedAll.
    void resetRange();
    // One page on; forgets the pending requests.
    void setNextRange();

    BCRange range() const;
    void setRange(BCRange range);
    bool hasRetrievedAll() const;
    void setHasRetrievedAll(bool retrieved);

    // The hook of the subclasses: the client call with the paging options
    // {"a": count, "de": offset}, reporting (objects, error). This class's own
    // version never reports.
    virtual void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) {}

    void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override;

private:
    void handleAnswer(std::uint64_t token, BCRange asked, const core::Value& objects, const core::ErrorPtr& error,
                      const RemoteCompletion& completion);

    core::DispatchQueue rangeWorkingQueue_{"BCLimitOffsetRemoteArrayControllerRangeWorkingQueue"};
    BCRange range_{0, PageSize};
    bool hasRetrievedAll_ = false;
    // The offset of the first page the content does not hold yet.
    std::uint32_t nextExpectedLocation_ = 0;
    // The objects of the pages held, in page order. Each answer builds on
    // this rather than on the content, which the base sets only on a later
    // turn of the main loop: an answer arriving before that turn would
    // otherwise lose the page before it.
    core::Array pagedObjects_;
    std::unordered_set<std::uint64_t> pendingClientRequests_;
    std::uint64_t lastToken_ = 0;
};
