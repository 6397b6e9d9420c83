#pragma once
// KRShowRemoteArrayController: the enabled shows by name, listed page by
// page from the radio service. A new show is stored disabled; after each page
// the shows of the page are enabled. Once the list is complete (a page
// shorter than asked), the stored shows that no page since the first named
// are disabled. Disabling earlier, against a single page, would hide the
// shows of the other pages until they are listed again, and would make every
// listing of an unchanged list save.

#include "radio/core/service/KRClient.h"
#include "radio/core/lists/KRLimitOffsetRemoteArrayController.h"

class KRShowRemoteArrayController : public KRLimitOffsetRemoteArrayController {
    CORE_OBJECT(KRShowRemoteArrayController)

public:
    static core::Ref<KRShowRemoteArrayController> create();

    const core::Ref<KRClient>& client();
    void setClient(core::Ref<KRClient> client) { client_ = std::move(client); }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp();

private:
    void correctFlags(const core::Array& shows, bool firstPage, bool lastPage);

    core::Ref<KRClient> client_;
    // The shows named by the pages read since the first page.
    core::Array listedShows_;
};
