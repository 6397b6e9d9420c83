#pragma once
// KRListArticlesViewController: the centre screen of a news thema. It embeds
// the news kit's article list for the instance (its active thema) above the
// radio's footer player, titles itself "LES ACTUALITES", sends a page tag
// (the instance's name, level 2 "7") at every appearance and pushes a
// tapped article in the radio's article page. Its footer plays through the
// player controller it is handed, which it hands on to the pages it opens.
//
//   instance->setActiveThema(thema);
//   auto screen = KRListArticlesViewController::initWithInstance(instance, dependencies_);

#include "news/screens/articles/BCListArticlesViewController.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCInstance;
class KRRadioPlayerViewController;

class KRListArticlesViewController : public KRBaseViewController, public BCListArticlesViewControllerDelegate {
    UI_OBJECT(KRListArticlesViewController)
public:
    static core::Ref<KRListArticlesViewController> initWithInstance(core::Ref<BCInstance> instance,
                                                                    const KRScreenDependencies& dependencies);
    ~KRListArticlesViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void didSelectArticle(BCListArticlesViewController& viewController, const core::Ref<BCArticle>& article) override;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCListArticlesViewController>& listArticlesViewController() const { return list_; }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const { return player_; }
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCListArticlesViewController> list_;
    core::Ref<KRRadioPlayerViewController> player_;
    KRScreenDependencies dependencies_;
};
