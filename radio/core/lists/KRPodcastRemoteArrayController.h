#pragma once
// KRPodcastRemoteArrayController: the podcasts of one show, newest first,
// listed page by page. Without a show it never lists, and its predicates
// match only the podcasts without a show.

#include "radio/core/service/KRClient.h"
#include "radio/core/lists/KRLimitOffsetRemoteArrayController.h"
#include "radio/core/model/KRShow.h"

class KRPodcastRemoteArrayController : public KRLimitOffsetRemoteArrayController {
    CORE_OBJECT(KRPodcastRemoteArrayController)

public:
    static core::Ref<KRPodcastRemoteArrayController> initWithShow(core::Ref<KRShow> show);

    const core::Ref<KRShow>& show() const noexcept { return show_; }
    // Another show changes the predicates too, so the list never shows one
    // show's podcasts under another.
    void setShow(core::Ref<KRShow> show);

    const core::Ref<KRClient>& client();
    void setClient(core::Ref<KRClient> client) { client_ = std::move(client); }

    bool canListObjectsRemotelyWithError(core::ErrorPtr* error) override { return show_ != nullptr; }
    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

private:
    core::Ref<KRShow> show_;
    core::Ref<KRClient> client_;
};
