// The browser's side of the process cookie store. The browser keeps cookies of its own; each time
// it completes a document, what changed there since the last copy is carried into the store: new
// and changed cookies are copied, cookies it no longer holds (deleted or expired there) are removed.
// A cookie the browser left alone is not copied again, so a newer value that the process's HTTP
// requests received meanwhile stays in the store.
#pragma once
#ifndef ORNAVEL_PLATFORM_BUILD
#error "cookie_bridge.h is private to the platform library"
#endif
#include <string>
#include <vector>

namespace plat::browser::cookie_bridge {

// `browserCookies`: every cookie the browser holds now, in cookie-file line format.
void CarryChanges(const std::vector<std::string>& browserCookies);

// The browser's cookies were removed by the process itself: the next copy starts afresh.
void Forget();

}  // namespace plat::browser::cookie_bridge
