#pragma once
// HSLimitOffsetRemoteArrayController: a remote list read one page at a time,
// by offset ("de") and count ("a"), whose content grows page by page. The
// page size is given at construction; a subclass passes the paging options
// to its client call in listObjectsRemotelyWithOptions. The screens drive
// the paging: while hasRetrievedAll is false they offer more, and then call
// setNextRange and list.
//
//   class KRShowRemoteArrayController : public KRLimitOffsetRemoteArrayController { ... };
//   controller->list();            // the first page: {"de": 0, "a": 30}
//   controller->setNextRange();
//   controller->list();            // {"de": 30, "a": 30}, appended
//
// An answer to a request that a page change overtook is dropped: its read
// ends without a completion, and once no read is left the remote state goes
// back to what it was. A page is appended only right after the pages already
// held: when an earlier page is missing (its read failed or was dropped),
// the next list asks for that page again instead of leaving a gap.
//
// A list started again (resetRange) whose first page fails keeps what the
// paging knew before: the objects shown are still those pages, so
// hasRetrievedAll and the next page are theirs again (a list of two with
// nothing more offers no more; one with more asks for the page after it).
// That holds while the content still shows every object of those pages,
// among others or not (a refresh shows the stored objects at once, which
// may be more than the pages held: another list's objects that match this
// one's fetch), and the content then goes back to those pages alone, what
// the list showed before the refresh: a content that lost some of them
// meanwhile (another subject's objects) keeps the reset's state.
//
// An object already listed is not appended again, and a page that brings
// nothing new ends the paging as a short page does (hasRetrievedAll): a
// server that answers the same objects whatever the offset would otherwise
// be paged through for ever.
//
// Main thread only (checked): the client answers on the main thread, so the
// page range and the pending requests need no guard of their own.

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "libs/controllers/HSRemoteArrayController.h"

struct HSRange {
    std::uint32_t location = 0;  // the offset of the page's first object
    std::uint32_t length = 0;    // the page size
};

class HSLimitOffsetRemoteArrayController : public HSRemoteArrayController {
    CORE_OBJECT(HSLimitOffsetRemoteArrayController)

public:
    // pageSize: the count asked for per page (at least 1).
    explicit HSLimitOffsetRemoteArrayController(std::uint32_t pageSize);

    std::uint32_t pageSize() const noexcept { return pageSize_; }

    // Back to the first page; forgets the pending requests and clears
    // hasRetrievedAll (until a failed first page brings back what it knew).
    void resetRange();
    // One page on; forgets the pending requests.
    void setNextRange();

    HSRange range() const;
    void setRange(HSRange range);
    bool hasRetrievedAll() const;
    void setHasRetrievedAll(bool retrieved);

    // The hook of the subclasses: the client call with the paging options
    // {"a": count, "de": offset}, reporting (objects, error). This class's own
    // version never reports.
    virtual void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) {}

    void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override;

private:
    void handleAnswer(std::uint64_t token, HSRange asked, const core::Value& objects, const core::ErrorPtr& error,
                      const RemoteCompletion& completion);

    const std::uint32_t pageSize_;
    HSRange range_;
    bool hasRetrievedAll_ = false;
    // The offset of the first page the content does not hold yet.
    std::uint32_t nextExpectedLocation_ = 0;
    // The objects of the pages held, in page order. Each answer builds on
    // this rather than on the content, which the base sets only on a later
    // turn of the main loop: an answer arriving before that turn would
    // otherwise lose the page before it.
    core::Array pagedObjects_;
    // The objects of pagedObjects_, to find one already listed.
    struct ValueHash {
        std::size_t operator()(const core::Value& value) const { return value.hash(); }
    };
    struct ValueEqual {
        bool operator()(const core::Value& a, const core::Value& b) const { return a.isEqual(b); }
    };
    std::unordered_set<core::Value, ValueHash, ValueEqual> listedObjects_;
    // What the paging knew before a reset that no first page has answered
    // yet: brought back when that page fails.
    struct Paging {
        bool hasRetrievedAll = false;
        std::uint32_t nextExpectedLocation = 0;
        core::Array pagedObjects;
        std::unordered_set<core::Value, ValueHash, ValueEqual> listedObjects;
    };
    std::optional<Paging> beforeReset_;
    // Brings back beforeReset_, and its pages as the content, when the
    // content still shows all its pages.
    void restorePagingBeforeReset();
    std::unordered_set<std::uint64_t> pendingClientRequests_;
    std::uint64_t lastToken_ = 0;
};
