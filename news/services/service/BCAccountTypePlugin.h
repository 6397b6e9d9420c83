#pragma once
// BCAccountTypePlugin: supplies the news account type to the account store,
// a new BCAccountType at every call.

#include "libs/accounts/HSAccountTypePlugin.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class BCAccountTypePlugin : public core::Object, public HSAccountTypePlugin {
    CORE_OBJECT(BCAccountTypePlugin)

public:
    std::string name() const override { return "BCAccountTypePlugin"; }
    std::string accountTypeIdentifier() override;
    core::Ref<HSAccountType> accountType() override;
};
