#pragma once
// KRVideoChannelArrayController: the video channels of the menu, by order.
// Over a store without channels it makes the application's three default
// channels (the video list, then the live and TV web sites), whose titles
// and addresses come from the "Localizable" table.

#include "libs/controllers/HSArrayController.h"

class KRVideoChannelArrayController : public HSArrayController {
    CORE_OBJECT(KRVideoChannelArrayController)

public:
    static constexpr const char* YoutubeChannelIdentifier = "diz.tenvora.YoutubeChannel";
    static constexpr const char* LiveChannelIdentifier = "diz.tenvora.LiveChannel";
    static constexpr const char* TVChannelIdentifier = "diz.tenvora.TVChannel";

    // Fetches; makes the default channels when the store has none.
    static core::Ref<KRVideoChannelArrayController> create();
};
