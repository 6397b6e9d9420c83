#pragma once
// BCUser: the signed-in member of the news service, with the dossiers he
// follows. currentUser is the stored user of the last stored account of the
// news account type ("diz.brivo.service").

#include <optional>
#include <string>

#include "platform/core/formats/DateFormatter.h"
#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"

inline constexpr const char* BCServiceAccountTypeIdentifier = "diz.brivo.service";

class BCUser : public store::ManagedObject {
    CORE_OBJECT(BCUser)

public:
    // The stored user of the signed-in news account, or null (also when no
    // news account type is installed yet).
    static core::Ref<BCUser> currentUser();
    // "MMMM yyyy" in the device's locale and time zone, made once.
    static const core::DateFormatter& membershipDateFormatter();

    core::Value identifier() const { return valueForKey("identifier"); }
    std::string login() const { return stringForKey("login"); }
    std::string firstName() const { return stringForKey("firstName"); }
    std::string lastName() const { return stringForKey("lastName"); }
    std::string email() const { return stringForKey("email"); }
    core::Value mediaIdentifier() const { return valueForKey("mediaIdentifier"); }
    core::Value subscriptionDate() const { return valueForKey("subscriptionDate"); }

    std::optional<core::URL> mediaURL();
    std::optional<core::URL> hostURL();
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }

    // "First Last", one of them, else the login, the e-mail or "Mon profil".
    std::string nameDescription() const;
    // "Membre depuis <month year>", empty without a subscription date.
    std::string localizedMemberSince() const;

    void didTurnIntoFault() override;

private:
    std::optional<core::URL> hostURL_;
};
