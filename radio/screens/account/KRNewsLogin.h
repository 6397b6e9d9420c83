#pragma once
// The login check of the radio's news wrappers: with a signed-in news
// reader `then` runs at once; without one the radio's login screen for
// `instance` is presented over `presenter` (animated), with `delegate` as
// its delegate, and nothing more happens (the reader asks again after
// signing in).
//
//   kr_withNewsUser(*this, instance_, self, [weak] { ... subscribe ... });

#include <functional>
#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "radio/screens/account/KRLoginViewControllerDelegate.h"

class BCInstance;

void kr_withNewsUser(ui::ViewController& presenter, const core::Ref<BCInstance>& instance,
                     std::weak_ptr<KRLoginViewControllerDelegate> delegate, const std::function<void()>& then);

// Presents the radio's login for `instance` over `presenter` (animated).
bool kr_presentLogin(ui::ViewController& presenter, const core::Ref<BCInstance>& instance,
                     std::weak_ptr<KRLoginViewControllerDelegate> delegate);
