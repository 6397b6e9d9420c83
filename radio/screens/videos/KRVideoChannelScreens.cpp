/*
 * Chooses the screen a video channel opens. A list channel opens the video list and a website
 * channel opens the web site screen, each given the dependencies. A null channel or any other type
 * yields null, and an unknown type is also logged.
 */
#include "radio/screens/videos/KRVideoChannelScreens.h"

#include "platform/core/diagnostics/Log.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"

core::Ref<KRBaseViewController> kr_screenForVideoChannel(const core::Ref<KRVideoChannel>& channel,
                                                         const KRScreenDependencies& dependencies) {
    if (!channel) return nullptr;
    switch (channel->channelTypeAsEnum()) {
        case KRVideoChannelTypeList:
            return KRVideoListViewController::initWithVideoChannel(channel, dependencies);
        case KRVideoChannelTypeWebsite:
            return KRVideoWebsiteViewController::initWithVideoChannel(channel, dependencies);
        default:
            // The unknown type is logged by its number.
            CORE_LOG("a video channel of unknown type %ld opens nothing", channel->channelTypeAsEnum());
            return nullptr;
    }
}
