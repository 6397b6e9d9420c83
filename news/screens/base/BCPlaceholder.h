#pragma once
// The picture that the kit's rows and headers show while their own loads or
// when they have none: the main bundle's "placeholder-152x152.png".

#include "libs/remoteimage/RIRemoteController.h"

// Shows the placeholder in the controller's image view (when it has one).
void BCShowPlaceholder(const RIRemoteController& controller);
