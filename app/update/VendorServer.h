// The vendor's update server: where the program asks for the newest version and its download page,
// and how it introduces itself there.
#pragma once
#include <string>

#include "platform/agent.h"

namespace vendor_server {

constexpr const char* kUserAgent = plat::net::kBrowserAgent;

// "http://<update host>/zozirurur/version.xml": the manifest unless the configuration names another.
std::string DefaultManifestAddress();
// "http://<update host>/download.html": opened when the manifest names no download address.
std::string DefaultDownloadPage();
// `address` with "t=<seconds since 1970>" added to its query, so no cache on the way answers
// with an old copy: "?t=" when the address has no query yet, else "&t=".
std::string WithCacheBreaker(const std::string& address);

}  // namespace vendor_server
