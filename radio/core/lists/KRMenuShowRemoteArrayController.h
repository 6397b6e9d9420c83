#pragma once
// KRMenuShowRemoteArrayController: the show list of the side menu, whose
// arranged objects begin with an "all shows" entry, also when no show is
// stored.

#include "radio/core/lists/KRShowRemoteArrayController.h"

class KRMenuShowRemoteArrayController : public KRShowRemoteArrayController {
    CORE_OBJECT(KRMenuShowRemoteArrayController)

public:
    // `item` (not null) is the "all shows" entry of the menu.
    static core::Ref<KRMenuShowRemoteArrayController> initWithItem(core::Ref<core::Object> item);

    const core::Ref<core::Object>& allShowsItem() const noexcept { return allShowsItem_; }
    void setAllShowsItem(core::Ref<core::Object> item) { allShowsItem_ = std::move(item); }

    // The arranged shows after the "all shows" entry; a new array on every
    // call. Key-value coding ("arrangedObjects") answers the same.
    core::Array arrangedObjects() const;

private:
    core::Ref<core::Object> allShowsItem_;
};
