/*
 * Wraps the news kit's search screen for the radio. The factory builds the kit screen and makes
 * this screen its delegate. setBgImage keeps a blurred copy of a background picture, and
 * viewDidLoad moves the kit's search bar into this screen's navigation bar. viewDidAppear gives
 * the field the keyboard. A cancel clears the delegate and dismisses the screen, and a chosen
 * result pushes the radio's article page onto the presented stack.
 */
#include "radio/screens/news/KRSearchViewController.h"

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/ChildEmbedding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/text/SearchBar.h"
#include "radio/screens/base/KRImageEffects.h"
#include "radio/screens/news/KRDetailsArticleViewController.h"

CORE_DEFINE_CLASS(KRSearchViewController, KRBaseViewController)

core::Ref<KRSearchViewController> KRSearchViewController::initWithInstance(core::Ref<BCInstance> instance,
                                                                           const KRScreenDependencies& dependencies) {
    auto screen = std::make_shared<KRSearchViewController>();
    screen->dependencies_ = dependencies.checked();
    screen->instance_ = instance;
    screen->search_ = BCSearchViewController::initWithInstance(std::move(instance));
    screen->search_->setDelegate(screen);
    return screen;
}

KRSearchViewController::~KRSearchViewController() {
    if (search_) search_->setDelegate({});
}

void KRSearchViewController::setBgImage(const gfx::ImagePtr& image) {
    // given_ keeps the picture as handed in, so giving the same pointer again skips a new blur.
    if (image == given_) return;
    given_ = image;
    // A null picture leaves bgImage_ null; any other picture is blurred with radius 2.
    bgImage_ = image ? kr_applyBlurWithRadius(image, 2.0) : nullptr;
    // Before the view loads, the blurred picture is only stored; viewDidLoad applies it.
    if (!bgImage_ || !isViewLoaded()) return;
    if (auto view = bgImageView()) view->setImage(bgImage_);
}

void KRSearchViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    if (auto view = bgImageView(); view && bgImage_) view->setImage(bgImage_);
    // The kit screen is embedded in this screen's own view, not in a separate container outlet.
    ui::embedChildViewController(*this, search_, view().get());
    const auto& bar = search_->searchBar();
    // The holder gives the bar a fixed 300 by 44 frame as the custom view of a bar button item.
    auto holder = std::make_shared<ui::View>(gfx::Rect{0, 0, 300, 44});
    holder->addSubview(bar);
    navigationItem()->setRightBarButtonItems({ui::BarButtonItem::withCustomView(holder)});
    // The title view and the left items are cleared, so the search bar is alone in the navigation
    // bar.
    navigationItem()->setTitleView(nullptr);
    navigationItem()->setLeftBarButtonItems({});
    configureSearchBar(*bar);
    // The way out never waits for the field to be edited.
    if (const auto& cancel = bar->cancelItem()) cancel->setEnabled(true);
}

void KRSearchViewController::viewDidAppear(bool animated) {
    KRBaseViewController::viewDidAppear(animated);
    // The kit's screen asks for the keyboard while its bar is built, before
    // the bar is in a window; now it is, the reader can type at once.
    // The bar goes into the navigation bar at its next layout: done now.
    if (auto navigation = navigationController()) navigation->view()->layoutIfNeeded();
    const auto& bar = search_->searchBar();
    if (const auto& field = bar->searchField(); field && !field->isFirstResponder()) field->becomeFirstResponder();
}

void KRSearchViewController::didCancelSearchViewController(BCSearchViewController&) {
    // The delegate is cleared first, so the kit screen sends nothing more here while or after this
    // screen is dismissed.
    search_->setDelegate({});
    dismissViewController(true);
}

void KRSearchViewController::didSelectArticle(BCSearchViewController&, const core::Ref<BCArticle>& article) {
    // A null article is ignored; the article page is pushed inside the navigation controller that
    // presents the search.
    if (!article) return;
    if (auto navigation = navigationController())
        navigation->pushViewController(KRDetailsArticleViewController::initWithArticle(article, dependencies_), true);
}
