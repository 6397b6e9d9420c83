#pragma once
// The navigation bar's bottom hairline switch. The hairline is the first
// image view at most 1 point high found under the bar (the bar's own
// hairline view, ui::NavigationBar::hairlineView()); hiding or showing it
// does nothing when there is none.
//
//   hideBottomHairline(*navigation->navigationBar());

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/ImageView.h"

// Hides the bar's bottom hairline.
void hideBottomHairline(ui::NavigationBar& bar);
// Shows the bar's bottom hairline again.
void showBottomHairline(ui::NavigationBar& bar);
// The view itself when it is an image view at most 1.0 point high, else the
// first such view among its subviews, depth first in subview order; null
// when there is none.
ui::ImageView* findHairlineImageViewUnder(ui::View* view);
