#pragma once
// KRLimitOffsetRemoteArrayController: the radio's paged remote lists, read
// in pages of 30 ("de" offset, "a" count). The paging itself is
// HSLimitOffsetRemoteArrayController's; a subclass passes the paging options
// to its client call in listObjectsRemotelyWithOptions. Main thread only.

#include <cstdint>

#include "libs/controllers/HSLimitOffsetRemoteArrayController.h"

using KRRange = HSRange;

class KRLimitOffsetRemoteArrayController : public HSLimitOffsetRemoteArrayController {
    CORE_OBJECT(KRLimitOffsetRemoteArrayController)

public:
    static constexpr std::uint32_t PageSize = 30;

    KRLimitOffsetRemoteArrayController() : HSLimitOffsetRemoteArrayController(PageSize) {}
};
