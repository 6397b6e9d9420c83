#pragma once
// The ad settings of the current environment as the kit's screens read
// them: a number (or a text holding one) as an unsigned integer, 0 when the
// setting is absent or holds no number; a text as given, a number as its
// digits, "" when absent.
//
//   view->loadFormatID(BCUnsignedSetting("smartadserver.bannerFormatId"),
//                      BCTextSetting("smartadserver.bannerHomePageId"), true, "", 0);

#include <string>
#include <string_view>

unsigned long BCUnsignedSetting(std::string_view key);
std::string BCTextSetting(std::string_view key);
