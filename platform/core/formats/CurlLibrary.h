#pragma once
// core::loadCurlInBackground: libcurl loaded ahead, off the main thread.
//
// libcurl (URLs, HTTP) is not linked: it and the two dozen libraries it
// brings (TLS, Kerberos, LDAP, SSH, ...) are loaded at the first call of
// one of its functions, so that a program's start before its first frame
// does not map and relocate them. A program that shows a window calls this
// at its start: they then load on a global queue while the window opens,
// and the first call waits for that load if it is still under way.
// Main thread or any; a second call does nothing. `loadCurl` loads it on
// the calling thread before it returns (a program that measures its first
// request without the load, as when libcurl was linked).

namespace core {

void loadCurlInBackground();
void loadCurl();

}  // namespace core
