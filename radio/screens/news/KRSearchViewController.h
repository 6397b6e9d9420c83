#pragma once
// KRSearchViewController: the news search, presented by the side menu in a
// navigation controller of its own: the news kit's search screen over a
// blurred picture of the screen it covers, the kit's search bar in this
// screen's navigation bar; a result opens in the radio's article page
// (pushed inside the presented stack), a cancel dismisses the search. The
// field takes the keyboard as the screen appears, and the cancel button
// works from the start, typing or not. No page tag, no footer player; the
// article pages it opens get the player controller it is handed.
//
//   auto search = KRSearchViewController::initWithInstance(instance, dependencies_);
//   search->setBgImage(snapshotOfTheSidePanel);

#include "news/screens/search/BCSearchViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"

class KRSearchViewController : public KRBaseViewController, public BCSearchViewControllerDelegate {
    UI_OBJECT(KRSearchViewController)
public:
    static core::Ref<KRSearchViewController> initWithInstance(core::Ref<BCInstance> instance,
                                                              const KRScreenDependencies& dependencies);
    ~KRSearchViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Blurred (radius 2) when it is not the picture already given.
    const gfx::ImagePtr& bgImage() const { return bgImage_; }
    void setBgImage(const gfx::ImagePtr& image);

    bool answersDidCancelSearchViewController() const override { return true; }
    void didCancelSearchViewController(BCSearchViewController& viewController) override;
    bool answersDidSelectArticle() const override { return true; }
    void didSelectArticle(BCSearchViewController& viewController, const core::Ref<BCArticle>& article) override;

    const core::Ref<BCSearchViewController>& searchViewController() const { return search_; }
    UI_OUTLET(ui::ImageView, bgImageView)

private:
    core::Ref<BCInstance> instance_;
    core::Ref<BCSearchViewController> search_;
    gfx::ImagePtr given_;
    gfx::ImagePtr bgImage_;
    KRScreenDependencies dependencies_;
};
