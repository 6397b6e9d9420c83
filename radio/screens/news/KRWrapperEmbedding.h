#pragma once
// What the radio's wrappers of the news screens share: the news screen as a
// child filling its container (frame equal to the container's bounds), and
// the footer player as a child pinned to the footer container's four edges
// ("H:|[playerView]|", "V:|[playerView]|").
//
//   kr_embedChild(*this, listArticlesViewController_, contentContainerView());
//   trackPlayerViewController_ = kr_embedFooterPlayer(*this, footerContainerView());

#include "platform/ui/controllers/ViewController.h"

class KRRadioPlayerViewController;

void kr_embedChild(ui::ViewController& parent, const core::Ref<ui::ViewController>& child,
                   const core::Ref<ui::View>& container);
// A new footer-mode player in `container` (null container: the player is
// still made and added as a child, with no view placed).
core::Ref<KRRadioPlayerViewController> kr_embedFooterPlayer(ui::ViewController& parent,
                                                            const core::Ref<ui::View>& container);
