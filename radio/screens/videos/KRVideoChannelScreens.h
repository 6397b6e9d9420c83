#pragma once
// The screen a video channel opens, by its type: a channel of listed videos
// (KRVideoChannelTypeList) the video list, a web-site channel
// (KRVideoChannelTypeWebsite) the web site screen; any other type, or no
// channel, opens nothing (null); the screen gets `dependencies`. The side
// panel's menu choice uses it:
//
//   if (auto screen = kr_screenForVideoChannel(channel)) videoNavigation->setViewControllers({screen});

#include "platform/core/objects/Object.h"
#include "radio/screens/base/KRScreenDependencies.h"

class KRBaseViewController;
class KRVideoChannel;

core::Ref<KRBaseViewController> kr_screenForVideoChannel(const core::Ref<KRVideoChannel>& channel,
                                                         const KRScreenDependencies& dependencies);
