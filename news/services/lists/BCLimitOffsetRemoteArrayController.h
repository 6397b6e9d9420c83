#pragma once
// BCLimitOffsetRemoteArrayController: the news services' paged remote lists,
// read in pages of 15 ("de" offset, "a" count). The paging itself is
// HSLimitOffsetRemoteArrayController's; a subclass passes the paging options
// to its news client call in listObjectsRemotelyWithOptions. What the lists
// share is here: the client, the list's entity and order (setUpList), the
// subject whose objects it lists (setSubject: an article's comments, a
// dossier's or a thema's articles, an instance's latest articles) and the
// client's answer handed on (BCRemoteArrayController::toList). Main thread
// only.

#include <cstdint>

#include "libs/controllers/HSLimitOffsetRemoteArrayController.h"
#include "news/services/lists/BCRemoteArrayController.h"
#include "news/services/service/BCClient.h"

using BCRange = HSRange;

class BCLimitOffsetRemoteArrayController : public HSLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCLimitOffsetRemoteArrayController)

public:
    static constexpr std::uint32_t PageSize = 15;

    BCLimitOffsetRemoteArrayController() : HSLimitOffsetRemoteArrayController(PageSize) {}

    // The news client the list reads from: the shared one unless another is set.
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client);

protected:
    // The list's objects: `entity` in `context`, by `sortKey`, rearranged as
    // they change.
    void setUpList(core::Ref<store::ManagedObjectContext> context, const char* entity, const char* sortKey,
                   bool ascending);

    // The object the listed objects belong to. With a `key`, the content and
    // the fetch keep the objects whose `key` is the subject (without a
    // subject, every object); the same subject again changes nothing.
    const core::Ref<store::ManagedObject>& subject() const { return subject_; }
    void setSubject(core::Ref<store::ManagedObject> subject, const char* key);
    template <class T>
    core::Ref<T> subjectAs() const {
        return std::static_pointer_cast<T>(subject_);
    }

private:
    core::Ref<BCClient> client_;
    core::Ref<store::ManagedObject> subject_;
};
