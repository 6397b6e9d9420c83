/*
 * Registers the derived properties and implements the site record: host URLs built from stored
 * name parts, the image and style-sheet URLs, the active thema and the ambient colour. Each
 * derived value is computed on first read and cached in a member until didTurnIntoFault clears
 * them all. getOrCreateUserInstanceWithManagedObjectContext fetches, or inserts and saves, the
 * local user instance, seeding its host parts from the settings' URLs so that hostURLFromParts can
 * later rebuild the same hosts. The first call to hasCssURL or cssURL on the user instance borrows
 * a style-sheet string from another stored instance.
 */
#include "news/services/model/BCInstance.h"

#include <algorithm>
#include <cctype>

#include "libs/environments/HSEnvironment.h"
#include "news/services/resources/BCColors.h"
#include "news/services/model/BCMediaURL.h"
#include "news/services/model/BCModelSupport.h"
#include "news/services/resources/BCResources.h"
#include "news/services/model/BCThema.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(BCInstance, store::ManagedObject, [](core::ClassBuilder<BCInstance>& c) {
    c.property(
        "activeThema", "BCThema",
        [](const core::Object& o) {
            // activeThema fills its cache on read, so the getter needs a non-const object.
            return core::Value(const_cast<BCInstance&>(static_cast<const BCInstance&>(o)).activeThema());
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<BCInstance&>(o).setActiveThema(v.objectAs<BCThema>());
        });
    c.property("hostURL", "NSURL", [](const core::Object& o) {
        return bcmodel::urlValue(const_cast<BCInstance&>(static_cast<const BCInstance&>(o)).hostURL());
    });
    c.property("mediaHostURL", "NSURL", [](const core::Object& o) {
        return bcmodel::urlValue(const_cast<BCInstance&>(static_cast<const BCInstance&>(o)).mediaHostURL());
    });
    c.property("mediaURL", "NSURL", [](const core::Object& o) {
        return bcmodel::urlValue(const_cast<BCInstance&>(static_cast<const BCInstance&>(o)).mediaURL());
    });
    // Observable for its change notices; a value carries the colour as its
    // "#RRGGBB" text (systemAmbientColor() gives the colour itself).
    c.property("systemAmbientColor", "UIColor", [](const core::Object& o) {
        auto color = static_cast<const BCInstance&>(o).systemAmbientColor();
        // With no colour the property gives a nil value rather than an empty string.
        return color ? core::Value(color->hexString()) : core::Value();
    });
    // ambientColor is the only stored key whose change notifies observers of systemAmbientColor.
    c.keyPathsAffecting("systemAmbientColor", {"ambientColor"});
    c.property("cssURL", "NSURL", [](const core::Object& o) {
        return bcmodel::urlValue(const_cast<BCInstance&>(static_cast<const BCInstance&>(o)).cssURL());
    });
})

namespace {

bool isHostName(const std::string& text) {
    // Only letters, digits, '-' and '.' are accepted, so no '/', ':', '@' or space can reach the
    // authority of the built URL.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char ch) { return std::isalnum(ch) || ch == '-' || ch == '.'; });
}

// The host name of a setting's URL split at its first ".": the part before
// and the part after; both none when there is no such setting or host, and
// the whole name with no domain when it has no ".".
std::pair<core::Value, core::Value> splitHostSetting(const char* key) {
    auto url = BCMediaURL::settingURL(key);
    // A missing setting, one that does not parse, or a URL without a host yields two nil values.
    if (!url || url->host().empty()) return {core::Value(), core::Value()};
    const std::string& host = url->host();
    auto dot = host.find('.');
    // E.g. host "localhost" gives ("localhost", nil), and host "a.b.c" gives ("a", "b.c").
    if (dot == std::string::npos) return {core::Value(host), core::Value()};
    return {core::Value(host.substr(0, dot)), core::Value(host.substr(dot + 1))};
}

core::Value localized(const char* key) {
    auto text = BCLocalizedString(key);
    // A missing translation stores nil as the name.
    return text ? core::Value(*text) : core::Value();
}

}  // namespace

std::optional<core::URL> BCInstance::hostURLFromParts(const std::string& subDomain, const std::string& domain,
                                                      const char* settingKey) {
    // An empty part gives no URL, so a half-filled instance has no host at all rather than a
    // partial one.
    if (subDomain.empty() || domain.empty()) return std::nullopt;
    std::string host = subDomain + "." + domain;
    // Stored parts come from the server: anything but a host name would
    // change what the URL points at.
    if (!isHostName(host)) return std::nullopt;
    auto base = BCMediaURL::settingURL(settingKey);
    std::string text = (base && !base->scheme().empty() ? base->scheme() : std::string("http")) + "://" + host;
    if (base && base->port()) text += ":" + std::to_string(*base->port());
    return core::URL::parse(text);
}

core::Ref<BCInstance> BCInstance::getOrCreateUserInstanceWithManagedObjectContext(
    const core::Ref<store::ManagedObjectContext>& context) {
    if (!context) return nullptr;
    auto found = bcmodel::fetch(*context, "Instance",
                                store::Predicate::withFormat("identifier = %@", {core::Value(UserInstanceIdentifier)}));
    // When several stored instances have identifier -1, the last one fetched is returned.
    if (!found.empty()) return std::dynamic_pointer_cast<BCInstance>(found.back());

    // The cast gives null when the inserted entity is not a BCInstance, and the caller then gets
    // null.
    auto instance = std::dynamic_pointer_cast<BCInstance>(context->insertNewObject("Instance"));
    if (!instance) return nullptr;
    instance->setValueForKey(core::Value(UserInstanceIdentifier), "identifier");
    instance->setValueForKey(localized("Mon Flux"), "name");
    // Splitting the setting's host into sub-domain and domain lets hostURLFromParts rebuild the
    // same host later, with the setting's scheme and port.
    auto [sub, domain] = splitHostSetting("brivo.hostname");
    instance->setValueForKey(sub, "subDomain");
    instance->setValueForKey(domain, "domain");
    auto [mediaSub, mediaDomain] = splitHostSetting("brivo.media.hostname");
    instance->setValueForKey(mediaSub, "mediaSubDomain");
    instance->setValueForKey(mediaDomain, "mediaDomain");
    core::Value color = HSEnvironment::sharedEnvironment()->settings()["app.color"];
    // A non-string colour setting is stored as nil, so systemAmbientColor falls back to the
    // application colour.
    instance->setValueForKey(color.isString() ? color : core::Value(), "ambientColor");
    core::ErrorPtr error;
    // After a failed save the error is only logged, and the inserted instance is still returned.
    if (!context->save(&error)) CORE_LOG("cannot save the user's instance: %@", error);
    return instance;
}

std::vector<store::SortDescriptor> BCInstance::instanceSortDescriptors() { return {{"identifier", true}}; }

std::vector<core::Ref<BCThema>> BCInstance::themaSet() const {
    std::vector<core::Ref<BCThema>> themas;
    for (const auto& object : relatedObjects("themaSet"))
        if (auto thema = std::dynamic_pointer_cast<BCThema>(object)) themas.push_back(std::move(thema));
    return themas;
}

core::Ref<BCThema> BCInstance::activeThema() {
    if (!activeThema_) {
        std::vector<core::Value> themas;
        // The themas are wrapped as values so that the generic sortValues can order them.
        for (auto& thema : themaSet()) themas.emplace_back(thema);
        // With no themas nothing is cached, so the next call looks again.
        if (themas.empty()) return nullptr;
        store::SortDescriptor::sortValues(themas, BCThema::themaSortDescriptors());
        activeThema_ = themas.front().objectAs<BCThema>();
    }
    return activeThema_;
}

void BCInstance::setActiveThema(core::Ref<BCThema> thema) {
    setProperty("activeThema", activeThema_, std::move(thema));
}

bool BCInstance::hasHostURL() const { return !subDomain().empty() && !domain().empty(); }

std::optional<core::URL> BCInstance::hostURL() {
    // The cache fills only when both parts are set; a host that is not a valid host name leaves it
    // empty, so later calls try again.
    if (!hostURL_ && hasHostURL()) hostURL_ = hostURLFromParts(subDomain(), domain(), "brivo.hostname");
    return hostURL_;
}

bool BCInstance::hasMediaHostURL() const { return !mediaSubDomain().empty() && !mediaDomain().empty(); }

std::optional<core::URL> BCInstance::mediaHostURL() {
    if (!mediaHostURL_ && hasMediaHostURL())
        mediaHostURL_ = hostURLFromParts(mediaSubDomain(), mediaDomain(), "brivo.media.hostname");
    return mediaHostURL_;
}

std::optional<core::URL> BCInstance::mediaURL() {
    // When urlOfText gives none, the cache stays empty and the next call parses the string again.
    if (!mediaURL_) setMediaURL(bcmodel::urlOfText(mediaURLString()));
    return mediaURL_;
}

void BCInstance::updateUserCssURLString() {
    // Only the user instance (-1) with no style sheet of its own borrows one; every other instance
    // keeps its stored string.
    if (!identifier().isEqual(core::Value(UserInstanceIdentifier)) || !cssURLString().empty()) return;
    auto* context = managedObjectContext();
    if (!context) return;
    auto others = bcmodel::fetch(
        *context, "Instance", store::Predicate::withFormat("identifier != %@", {core::Value(UserInstanceIdentifier)}));
    // The first instance the fetch returns supplies the string; a nil or null value leaves the
    // user's string empty.
    core::Value css = others.empty() ? core::Value() : others.front()->valueForKey("cssURLString");
    if (!css.isNilOrNull()) setValueForKey(css, "cssURLString");
}

bool BCInstance::hasCssURL() {
    // This call may write cssURLString, which is why hasCssURL is not const.
    updateUserCssURLString();
    return !cssURLString().empty();
}

std::optional<core::URL> BCInstance::cssURL() {
    if (!cssURL_ && hasCssURL()) cssURL_ = bcmodel::urlOfText(cssURLString());
    return cssURL_;
}

std::optional<gfx::Color> BCInstance::systemAmbientColor() const {
    // A stored colour that gives no colour falls back to the application colour.
    if (auto color = colorFromRGBString(ambientColor())) return color;
    return bc_brivoAppColor();
}

std::string BCInstance::description() const { return "BCInstance " + name(); }

void BCInstance::didTurnIntoFault() {
    // Every derived value is dropped so that each getter recomputes it from the refetched
    // attributes.
    activeThema_ = nullptr;
    hostURL_.reset();
    mediaHostURL_.reset();
    mediaURL_.reset();
    cssURL_.reset();
    store::ManagedObject::didTurnIntoFault();
}
