#pragma once
// RUDNetworkActivityIndicator: the count of pipeline runs in progress, which
// drives the status bar's network activity indicator. Pushes and pops happen
// on the main thread; the indicator is visible while the count is above zero.
// `networkActivityIndicatorVisible` is observable.

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/objects/Singleton.h"

class RUDNetworkActivityIndicator : public core::Object, public core::Singleton<RUDNetworkActivityIndicator> {
    CORE_OBJECT(RUDNetworkActivityIndicator)
public:
    static const core::Ref<RUDNetworkActivityIndicator>& sharedActivityIndicator() { return sharedInstance(); }

    int activityCount() const { return activityCount_; }
    bool networkActivityIndicatorVisible() const { return visible_; }
    void setNetworkActivityIndicatorVisible(bool visible);

    void pushActivity();
    void popActivity();

private:
    friend class core::Singleton<RUDNetworkActivityIndicator>;
    RUDNetworkActivityIndicator() = default;

    int activityCount_ = 0;
    bool visible_ = false;
};
