#pragma once
// BCInstance: one site of the news network, with its sections (themas). Its
// host and media host URLs are made of the stored host-name parts; they
// keep the scheme and port of the news service's configured base URL
// ("brivo.hostname", and "brivo.media.hostname" for the media host), so that
// a service reached over https or on another port is reached the same way
// for every site.
//
// The user's own feed is a local instance (identifier -1) that the server
// never sends, with one local thema (BCThema::getOrCreateUserThema...).
//
// Derived values (host URLs, style sheet, image URL, active thema) are cached
// until the object turns into a fault; the setters replace them.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/formats/URL.h"
#include "platform/gfx/Color.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/SortDescriptor.h"

class BCThema;

class BCInstance : public store::ManagedObject {
    CORE_OBJECT(BCInstance)

public:
    static constexpr std::int64_t UserInstanceIdentifier = -1;

    // The user's own instance of the context, made and saved when missing.
    static core::Ref<BCInstance> getOrCreateUserInstanceWithManagedObjectContext(
        const core::Ref<store::ManagedObjectContext>& context);
    // identifier ascending.
    static std::vector<store::SortDescriptor> instanceSortDescriptors();

    core::Value identifier() const { return valueForKey("identifier"); }
    std::string name() const { return stringForKey("name"); }
    std::string subDomain() const { return stringForKey("subDomain"); }
    std::string domain() const { return stringForKey("domain"); }
    std::string mediaSubDomain() const { return stringForKey("mediaSubDomain"); }
    std::string mediaDomain() const { return stringForKey("mediaDomain"); }
    std::string cssURLString() const { return stringForKey("cssURLString"); }
    std::string mediaURLString() const { return stringForKey("mediaURLString"); }
    std::string ambientColor() const { return stringForKey("ambientColor"); }
    std::vector<core::Ref<BCThema>> themaSet() const;

    // The selected section: by default the first by themaSortDescriptors.
    core::Ref<BCThema> activeThema();
    void setActiveThema(core::Ref<BCThema> thema);

    bool hasHostURL() const;
    std::optional<core::URL> hostURL();
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }
    bool hasMediaHostURL() const;
    std::optional<core::URL> mediaHostURL();
    void setMediaHostURL(std::optional<core::URL> url) { mediaHostURL_ = std::move(url); }
    std::optional<core::URL> mediaURL();
    void setMediaURL(std::optional<core::URL> url) { mediaURL_ = std::move(url); }
    // The user's own instance without a style sheet first takes the one of
    // another stored instance.
    bool hasCssURL();
    std::optional<core::URL> cssURL();
    void setCssURL(std::optional<core::URL> url) { cssURL_ = std::move(url); }

    // The site's colour: ambientColor when it names one, else the
    // application's colour (bc_brivoAppColor); none when neither does.
    std::optional<gfx::Color> systemAmbientColor() const;

    // "BCInstance <name>".
    std::string description() const override;

    // The URL "<scheme>://<subDomain>.<domain>[:<port>]" with the scheme and
    // port of the URL of the setting `settingKey` (http and no port without
    // one); none when a part is empty or not a host name.
    static std::optional<core::URL> hostURLFromParts(const std::string& subDomain, const std::string& domain,
                                                     const char* settingKey);

    void didTurnIntoFault() override;

private:
    void updateUserCssURLString();

    core::Ref<BCThema> activeThema_;
    std::optional<core::URL> hostURL_;
    std::optional<core::URL> mediaHostURL_;
    std::optional<core::URL> mediaURL_;
    std::optional<core::URL> cssURL_;
};
