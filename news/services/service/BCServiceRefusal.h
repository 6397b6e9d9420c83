#pragma once
// The text a news service gave with its refusal of an account operation,
// for the screens that show it in place of their own text.
//
//   std::string message = BCKitLocalizedString("Impossible de modifier le mot de passe");
//   if (auto refusal = BCServiceRefusalText(error, BCClientAPIErrorUpdatePassword)) message = *refusal;

#include <optional>
#include <string>

#include "platform/core/objects/Error.h"

// The service's own text when `error` is its refusal of `operation` (one of
// the BCClientAPIError codes of BCClient.h) and the answer carried a text;
// none otherwise (another error, or a refusal without a text), so that the
// screen shows its own sentence rather than a generic one.
std::optional<std::string> BCServiceRefusalText(const core::ErrorPtr& error, long operation);
