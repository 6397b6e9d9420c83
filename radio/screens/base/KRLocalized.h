#pragma once
// localized(key): the text of `key` in the main bundle's string table
// (Localizable), "" when the table lacks it. The radio's screens read their
// texts through it, so that scripts/check-strings.py finds every key they use.

#include <string>
#include <string_view>

#include "platform/core/files/Bundle.h"

inline std::string localized(std::string_view key) {
    return core::Bundle::mainBundle()->localizedString(key, "", "Localizable");
}
