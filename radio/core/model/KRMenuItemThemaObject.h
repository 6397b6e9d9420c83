#pragma once
// KRMenuItemThemaObject: a side-menu entry for a news thema. Its title is
// the thema's name at the time the item is made.

#include "news/services/model/BCThema.h"
#include "radio/core/model/KRMenuItemObject.h"

class KRMenuItemThemaObject : public KRMenuItemObject {
    CORE_OBJECT(KRMenuItemThemaObject)

public:
    KRMenuItemThemaObject() = default;
    // initWithThema:
    explicit KRMenuItemThemaObject(core::Ref<BCThema> thema)
        : KRMenuItemObject(thema ? thema->name() : std::string()), thema_(std::move(thema)) {}

    const core::Ref<BCThema>& thema() const noexcept { return thema_; }

private:
    core::Ref<BCThema> thema_;
};
