#pragma once
// The line that an error screen shows under its message: the sentence of
// the error the screen was given, fixed; or, with none, the live
// connectivity text, bound to the screen's observable boolean
// "hasInternetConnectivity": "Connexion Internet active" or "Aucune
// connexion Internet", each looked up by `localized` (every application
// reads its own string table). Shared by the radio's and the news kit's
// error screens.
//
//   HSShowConnectionStatus(*label, *this, error_, bound_, [](const std::string& key) { ... });

#include <functional>
#include <string>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"

// Sets `label`'s "text" to the error's sentence (its binding, if any,
// removed), or binds it to `screen`'s connectivity; `bound` is the screen's
// record of that binding, kept across calls (an existing one is kept).
void HSShowConnectionStatus(core::Object& label, core::Object& screen, const core::ErrorPtr& error, bool& bound,
                            const std::function<std::string(const std::string& key)>& localized);
