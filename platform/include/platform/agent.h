// How the program and the library introduce themselves to the marketplace and the vendor's
// server: the browser generation their pages were built for.
#pragma once

namespace plat::net {

constexpr const char* kBrowserAgent =
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)";

}  // namespace plat::net
