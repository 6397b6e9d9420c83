/*
 * Reads one entry of the shared environment's settings by key on each call and turns it into an
 * unsigned number or a text; neither function keeps any state.
 */
#include "news/screens/ads/BCAdSettings.h"

#include "libs/environments/HSEnvironment.h"

unsigned long BCUnsignedSetting(std::string_view key) {
    core::Value value = HSEnvironment::sharedEnvironment()->settings()[key];
    if (!value.isNumber() && !value.isString()) return 0;
    return static_cast<unsigned long>(value.integerValue());
}

std::string BCTextSetting(std::string_view key) {
    core::Value value = HSEnvironment::sharedEnvironment()->settings()[key];
    if (value.isString()) return value.string();
    if (value.isNumber()) return value.description();
    return {};
}
