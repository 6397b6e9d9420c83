#pragma once
// ATInternetController: sends one page tag (a page name and a level-2
// section) to the audience-measurement tagger. It holds no state: callers
// make one for each tag and let it go after markPage().
//
//   std::make_shared<ATInternetController>()->markPage(radio->title(), "3");
//
// The site identifier tells tablets from phones; it and the collector's
// subdomain label are set on the shared tagger before every tag. Main thread.

#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/ThreadChecker.h"

class ATInternetController : public core::Object {
    CORE_OBJECT(ATInternetController)
public:
    static constexpr const char* TabletSiteIdentifier = "484037";
    static constexpr const char* PhoneSiteIdentifier = "484038";
    // The label of the collector's host name that counts our tags.
    static constexpr const char* CollectorSubdomain = "kestrel";

    // The kind of device, as the user-interface layer reports it.
    enum class InterfaceIdiom {
        Unspecified,  // the device cannot tell
        Phone,
        Tablet,
    };
    // Set by the user-interface layer at start-up; Unspecified until then,
    // which counts as a phone.
    static void setInterfaceIdiom(InterfaceIdiom idiom);
    static InterfaceIdiom interfaceIdiom();

    // Sends one tag: `page` as the page name, `subsite` (a decimal number as
    // text) as the level-2 section.
    void markPage(const std::string& page, const std::string& subsite);

private:
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
