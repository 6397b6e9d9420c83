#pragma once
// ui::mainThreadChecker: the toolkit's thread rule. Views, windows, view
// controllers, the application and the hosts live on the main thread (the
// hosts feed them there); their entry points check it with
//
//   CORE_CHECK_THREAD(ui::mainThreadChecker());
//
// One checker serves the whole toolkit, so a view costs no extra memory and a
// check is one thread-id compare. Drawing and the per-row paths of the lists
// are not checked: they are reached only through checked entry points.

#include "platform/core/threads/ThreadChecker.h"

namespace ui {

// Belongs to the main thread (the process's first).
const core::ThreadChecker& mainThreadChecker();

}  // namespace ui
