#pragma once
// What KRMenuViewController tells its delegate.
// What the menu tells its delegate (the side panel). Every method is
// optional: the default does nothing.

#include "platform/core/objects/Object.h"

class BCInstance;
class BCThema;
class KRMenuViewController;
class KRRadio;
class KRShow;
class KRVideoChannel;

class KRMenuViewControllerDelegate {
public:
    virtual ~KRMenuViewControllerDelegate() = default;
    virtual void menuVcDidSelectThema(KRMenuViewController& menu, const core::Ref<BCThema>& thema) {}
    virtual void menuVcDidSelectRadio(KRMenuViewController& menu, const core::Ref<KRRadio>& radio) {}
    virtual void menuVcDidSelectWhatIsThisTrack(KRMenuViewController& menu) {}
    virtual void menuVcDidSelectAllShows(KRMenuViewController& menu) {}
    virtual void menuVcDidSelectShow(KRMenuViewController& menu, const core::Ref<KRShow>& show) {}
    virtual void menuVcDidSelectVideoChannel(KRMenuViewController& menu, const core::Ref<KRVideoChannel>& channel) {}
    virtual void menuVcDidSelectProfileFromInstance(KRMenuViewController& menu, const core::Ref<BCInstance>& instance) {
    }
    // The search bar was tapped: the search for the instance (the menu
    // never edits in place).
    virtual void menuVcDidSelectSearchFromInstance(KRMenuViewController& menu, const core::Ref<BCInstance>& instance) {}
};
