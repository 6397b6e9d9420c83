/*
 * Finds the navigation bar's hairline by a depth-first search for the first image view no taller
 * than MaximumHairlineHeight, then sets its hidden flag. Both toggles do nothing when no such view
 * is found.
 */
#include "news/screens/base/BCNavigationBarHairline.h"

namespace {
constexpr double MaximumHairlineHeight = 1.0;
}

ui::ImageView* findHairlineImageViewUnder(ui::View* view) {
    if (view == nullptr) return nullptr;
    if (auto* image = dynamic_cast<ui::ImageView*>(view); image && view->bounds().height() <= MaximumHairlineHeight)
        return image;
    for (const auto& subview : view->subviews())
        if (auto* found = findHairlineImageViewUnder(subview.get())) return found;
    return nullptr;
}

void hideBottomHairline(ui::NavigationBar& bar) {
    if (auto* hairline = findHairlineImageViewUnder(&bar)) hairline->setHidden(true);
}

void showBottomHairline(ui::NavigationBar& bar) {
    if (auto* hairline = findHairlineImageViewUnder(&bar)) hairline->setHidden(false);
}
