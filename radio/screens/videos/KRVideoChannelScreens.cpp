#include "radio/screens/videos/KRVideoChannelScreens.h"

#include "platform/core/diagnostics/Log.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "radio/screens/videos/KRVideoWebsiteViewController.h"

core::Ref<KRBaseViewController> kr_screenForVideoChannel(const core::Ref<KRVideoChannel>& channel) {
    if (!channel) return nullptr;
    switch (channel->channelTypeAsEnum()) {
        case KRVideoChannelTypeList:
            return KRVideoListViewController::initWithVideoChannel(channel);
        case KRVideoChannelTypeWebsite:
            return KRVideoWebsiteViewController::initWithVideoChannel(channel);
        default:
            CORE_LOG("a video channel of unknown type %ld opens nothing", channel->channelTypeAsEnum());
            return nullptr;
    }
}
