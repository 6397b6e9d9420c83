/*
 * Counts pipeline runs through properties set with setProperty, and shows the activity indicator
 * while runs are in flight.
 */
#include "libs/pipeline/core/RUDNetworkActivityIndicator.h"

CORE_DEFINE_CLASS(RUDNetworkActivityIndicator, core::Object, [](core::ClassBuilder<RUDNetworkActivityIndicator>& c) {
    c.noFactory();  // a singleton: only sharedActivityIndicator() makes it
    c.property("activityCount", &RUDNetworkActivityIndicator::activityCount);
    c.property("networkActivityIndicatorVisible", &RUDNetworkActivityIndicator::networkActivityIndicatorVisible,
               &RUDNetworkActivityIndicator::setNetworkActivityIndicatorVisible);
})

void RUDNetworkActivityIndicator::setNetworkActivityIndicatorVisible(bool visible) {
    // An unchanged value returns before setProperty, so the property is only set on a real change.
    if (visible == visible_) return;
    setProperty("networkActivityIndicatorVisible", visible_, visible);
}

void RUDNetworkActivityIndicator::pushActivity() {
    bool wasIdle = activityCount_ >= 0;
    setProperty("activityCount", activityCount_, activityCount_ + 1);
    if (wasIdle) setNetworkActivityIndicatorVisible(true);
}

void RUDNetworkActivityIndicator::popActivity() {
    setProperty("activityCount", activityCount_, activityCount_ - 1);
    // The indicator hides once the count is back to zero or below; for example, one push then one
    // pop takes the count from 1 to 0.
    if (activityCount_ <= 0) setNetworkActivityIndicatorVisible(false);
}
