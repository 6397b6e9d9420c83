/*
 * Implements the news member. currentUser maps the last news account in the account store to its
 * stored User. mediaURL builds the profile image address from a media host that is cached on first
 * use. nameDescription and localizedMemberSince build display texts. All three are registered as
 * observable properties that follow the stored fields they read.
 */
#include "news/services/model/BCUser.h"

#include "libs/accounts/HSAccount.h"
#include "libs/accounts/HSAccountStore.h"
#include "libs/accounts/HSAccountTypePlugin.h"
#include "libs/plugins/HSPluginLoader.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCModelSupport.h"
#include "news/services/resources/BCResources.h"

CORE_DEFINE_CLASS(BCUser, store::ManagedObject, [](core::ClassBuilder<BCUser>& c) {
    c.property("mediaURL", "NSURL", [](const core::Object& o) {
        // mediaURL is non-const because it fills the host cache, hence the const_cast.
        return bcmodel::urlValue(const_cast<BCUser&>(static_cast<const BCUser&>(o)).mediaURL());
    });
    c.property("nameDescription", &BCUser::nameDescription);
    c.property("localizedMemberSince", &BCUser::localizedMemberSince);
    // Observers of mediaURL and nameDescription are notified when any of the listed stored keys
    // change.
    c.keyPathsAffecting("mediaURL", {"mediaIdentifier"});
    c.keyPathsAffecting("nameDescription", {"firstName", "lastName", "email"});
})

namespace {

// Whether an account-type plug-in answers the news type: the account store
// treats an unknown type as a programming error, and the news account type
// may be absent from a program that only reads.
bool newsAccountTypeInstalled() {
    auto plugins =
        HSPluginLoader::sharedLoader()->pluginsConformingTo<HSAccountTypePlugin>(HSAccountTypePlugin::ProtocolName);
    for (const auto& plugin : plugins)
        if (plugin->accountTypeIdentifier() == BCServiceAccountTypeIdentifier) return true;
    return false;
}

}  // namespace

core::Ref<BCUser> BCUser::currentUser() {
    // Zero stands for no account; the user is then looked up under identifier 0.
    std::int64_t identifier = 0;
    if (newsAccountTypeInstalled()) {
        auto store = HSAccountStore::defaultStore();
        auto accounts =
            store->accountsWithAccountType(store->accountTypeWithAccountTypeIdentifier(BCServiceAccountTypeIdentifier));
        // The last account of the news type is the one used; its identifier is read as an integer
        // to match the stored number.
        if (!accounts.empty()) identifier = core::Value(accounts.back()->identifier()).integerValue();
    }
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto found =
        bcmodel::fetch(*context, "User", store::Predicate::withFormat("identifier == %@", {core::Value(identifier)}));
    return found.empty() ? nullptr : std::dynamic_pointer_cast<BCUser>(found.back());
}

const core::DateFormatter& BCUser::membershipDateFormatter() {
    // A function-local static, made on first use and shared by every caller.
    static const core::DateFormatter formatter("MMMM yyyy");
    return formatter;
}

std::optional<core::URL> BCUser::hostURL() {
    // A missing setting leaves the cache empty, so the setting is read again on the next call.
    if (!hostURL_) hostURL_ = BCMediaURL::settingURL("brivo.media.hostname");
    return hostURL_;
}

std::optional<core::URL> BCUser::mediaURL() {
    // Member images use type "membre", no fingerprint, width 140 and ratio 1 (written "ajust");
    // without a media host the result is none.
    return BCMediaURL::URLWithMediaType(core::Value("membre"), mediaIdentifier(), core::Value(), 140, core::Value(1),
                                        hostURL());
}

std::string BCUser::nameDescription() const {
    std::string first = firstName();
    std::string last = lastName();
    if (!first.empty() && !last.empty()) return first + " " + last;
    if (!first.empty()) return first;
    if (!last.empty()) return last;
    if (!login().empty()) return login();
    if (!email().empty()) return email();
    // With no resource bundle, the fallback is an empty string.
    return BCLocalizedString("Mon profil").value_or("");
}

std::string BCUser::localizedMemberSince() const {
    core::Value date = subscriptionDate();
    if (!date.isDate()) return {};
    std::string format = BCLocalizedString("Membre depuis %@").value_or("");
    std::string when = membershipDateFormatter().string(date.date());
    // The table's text is a format with one "%@"; only that place is filled,
    // so a stray "%" in a translation cannot read anything.
    auto at = format.find("%@");
    // Without a bundle the format is empty, so the result is empty too; a translation that has no
    // "%@" is shown without the date.
    if (at == std::string::npos) return format;
    return format.replace(at, 2, when);
}

void BCUser::didTurnIntoFault() {
    // Dropping the cached host when the object turns into a fault makes its next use read the
    // setting again.
    hostURL_.reset();
    store::ManagedObject::didTurnIntoFault();
}
