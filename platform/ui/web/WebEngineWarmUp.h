#pragma once
// ui::prepareWebEngine: a screen that will likely show a web page soon (a
// list of articles) says so, and the host whose web engine is slow to start
// (the window host: WebKit) starts it while nothing else waits. Without such
// a host (the headless host, tools) nothing happens.
//
// The window host sets the preparer when it is made and takes it back when
// it goes. Main thread only.

#include <functional>

namespace ui {

void prepareWebEngine();
void setWebEnginePreparer(std::function<void()> preparer);

}  // namespace ui
