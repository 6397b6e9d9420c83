#pragma once
// KRTrackArrayController: stored tracks, newest end first (no remote list).

#include "libs/controllers/HSArrayController.h"

class KRTrackArrayController : public HSArrayController {
    CORE_OBJECT(KRTrackArrayController)

public:
    static core::Ref<KRTrackArrayController> create();
};
