#pragma once
// BCReadUserDecoderWorker: the session user ("/sess", "/inscription"): the
// item is root_tab's "info". Nested values follow the base's rules.

#include "news/services/service/BCBaseDecoderWorker.h"

class BCReadUserDecoderWorker : public BCBaseDecoderWorker {
    CORE_OBJECT(BCReadUserDecoderWorker)

public:
    core::Value itemsToProcess() const override;
};
