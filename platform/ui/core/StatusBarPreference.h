#pragma once
// Inside the toolkit: the status bar's second input. The status bar is
// hidden while code hides it (Application::setStatusBarHidden) or while the
// screen that decides the status bar prefers it hidden (its
// prefersStatusBarHidden, applied here by
// ViewController::setNeedsStatusBarAppearanceUpdate); neither undoes the
// other, and the application's observable "statusBarHidden" follows the
// outcome.

namespace ui::detail {

void setPreferredStatusBarHidden(bool hidden);

}  // namespace ui::detail
