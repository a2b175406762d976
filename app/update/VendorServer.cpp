/*
 * Builds the vendor server's default addresses from the configured update host, and adds a
 * time-based query parameter to requests.
 */
#include "update/VendorServer.h"

#include <ctime>

#include "publisher/Endpoints.h"

namespace vendor_server {

std::string DefaultManifestAddress() {
    return "http://" + app_endpoints::UpdateHost() + "/zozirurur/version.xml";
}

std::string DefaultDownloadPage() {
    return "http://" + app_endpoints::UpdateHost() + "/download.html";
}

std::string WithCacheBreaker(const std::string& address) {
    // Any '?' counts as an existing query: "a?x=1" becomes "a?x=1&t=<seconds>".
    const char* separator = address.find('?') == std::string::npos ? "?t=" : "&t=";
    return address + separator + std::to_string(static_cast<int>(std::time(nullptr)));
}

}  // namespace vendor_server
