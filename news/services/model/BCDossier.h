#pragma once
// BCDossier: a topic folder that gathers articles and that a user can follow
// (`user` is the signed-in user while he follows it). Its image kind is
// `mediaType` ("world" when the full-size image has none).

#include <optional>
#include <string>

#include "news/services/model/BCHtmlComponent.h"
#include "platform/core/formats/URL.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class BCThema;
class BCUser;

class BCDossier : public store::ManagedObject, public BCHtmlComponent {
    CORE_OBJECT(BCDossier)

public:
    static core::Ref<BCDossier> dossierWithIdentifier(const core::Value& identifier,
                                                      const core::Ref<store::ManagedObjectContext>& context);

    std::string identifier() const { return stringForKey("identifier"); }
    std::string name() const { return stringForKey("name"); }
    std::string summary() const { return stringForKey("summary"); }
    core::Value weight() const { return valueForKey("weight"); }
    core::Value mediaIdentifier() const { return valueForKey("mediaIdentifier"); }
    core::Value mediaFingerprint() const { return valueForKey("mediaFingerprint"); }
    std::string mediaType() const { return stringForKey("mediaType"); }
    core::Value notificationCount() const { return valueForKey("notificationCount"); }
    bool read() const { return boolForKey("read"); }
    void setRead(bool read) { setValueForKey(core::Value(read), "read"); }
    core::Ref<BCUser> user() const;
    core::Ref<BCThema> thema() const;

    // YES when mediaIdentifier is not 0 and mediaFingerprint is set.
    bool hasMediaURL() const;
    std::optional<core::URL> mediaURL();
    std::optional<core::URL> media320x213URL();
    std::optional<core::URL> media152x177URL();
    std::optional<core::URL> media768x139URL();
    std::optional<core::URL> media320x139URL();
    std::optional<core::URL> hostURL();
    void setHostURL(std::optional<core::URL> url) { hostURL_ = std::move(url); }

    std::string htmlComponent() const override { return {}; }
    bool supportAutoGeneration() const override { return false; }

    void didTurnIntoFault() override;

private:
    std::optional<core::URL> imageURL(const core::Value& type, double width, const core::Value& ratio);
    core::Value storedType() const;

    std::optional<core::URL> hostURL_;
};
