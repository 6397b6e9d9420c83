#pragma once
// BCListDecoderWorker: the instance tree ("/actu/mobile/arbo"), the dossiers
// a user follows and the dossier search. The items are root_tab's value (its
// values when it is an object). Nested values: a "tab_type" or
// "world_index" object lends its entries (except "name") to the item's own
// fields; an "items" array (an instance's themas) gives its resources;
// others are dropped.

#include "news/services/service/BCBaseDecoderWorker.h"

class BCListDecoderWorker : public BCBaseDecoderWorker {
    CORE_OBJECT(BCListDecoderWorker)

public:
    void processRelationsForKey(const std::string& key, const core::Value& value, core::Dictionary& fields,
                                core::ErrorPtr* error) const override;
};
