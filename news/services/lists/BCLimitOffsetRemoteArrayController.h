#pragma once
// BCLimitOffsetRemoteArrayController: the news services' paged remote lists,
// read in pages of 15 ("de" offset, "a" count). The paging itself is
// HSLimitOffsetRemoteArrayController's; a subclass passes the paging options
// to its news client call in listObjectsRemotelyWithOptions, and finds the
// news store's context and its errors through BCRemoteArrayController's
// helpers. Main thread only.

#include <cstdint>

#include "libs/controllers/HSLimitOffsetRemoteArrayController.h"
#include "news/services/lists/BCRemoteArrayController.h"

using BCRange = HSRange;

class BCLimitOffsetRemoteArrayController : public HSLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCLimitOffsetRemoteArrayController)

public:
    static constexpr std::uint32_t PageSize = 15;

    BCLimitOffsetRemoteArrayController() : HSLimitOffsetRemoteArrayController(PageSize) {}
};
