#pragma once
// BCKitScreenPage<Base, Screen>: the base of a page that shows one of the
// kit's screens made for a news instance (the login, the reset and change
// of password, the settings): the kit's own wrappers (on
// BCBaseViewController) and the radio's (on its KRBaseViewController) alike.
// The page keeps the instance and the screen, is the screen's delegate from
// its making, embeds the screen in a view of its own, and lets go of the
// screen's delegate when it goes; what it does with what the screen tells
// it is its own.
//
//   class BCBrivoSettingsViewController
//       : public BCKitScreenPage<BCBaseViewController, BCSettingsViewController>,
//         public BCSettingsViewControllerDelegate { ... };
//   auto page = make<BCBrivoSettingsViewController>(instance, &BCSettingsViewController::initWithInstance);
//   embedScreen(contentContainerView().get());   // in viewDidLoad
//
// Main thread only.

#include "news/services/model/BCInstance.h"
#include "platform/ui/controllers/ChildEmbedding.h"

template <class Base, class Screen>
class BCKitScreenPage : public Base {
public:
    ~BCKitScreenPage() override {
        if (screen_) screen_->setDelegate({});
    }

    const core::Ref<BCInstance>& instance() const { return instance_; }

protected:
    // A new page of class `Page` (a BCKitScreenPage that is the screen's
    // delegate) around the screen `makeScreen` makes for `instance`.
    template <class Page>
    static core::Ref<Page> make(core::Ref<BCInstance> instance,
                                core::Ref<Screen> (*makeScreen)(core::Ref<BCInstance> instance)) {
        auto page = std::make_shared<Page>();
        page->instance_ = instance;
        page->screen_ = makeScreen(std::move(instance));
        page->screen_->setDelegate(page);
        return page;
    }
    // The screen, a child of this page, filling `container`.
    void embedScreen(ui::View* container) { ui::embedChildViewController(*this, screen_, container); }

    core::Ref<BCInstance> instance_;
    core::Ref<Screen> screen_;
};
