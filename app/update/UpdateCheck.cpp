#include "update/UpdateCheck.h"

#include <ctime>

#include "http/HttpClient.h"
#include "platform/dialogs.h"
#include "platform/net.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "update/ElementText.h"
#include "update/Version.h"
#include "update/VendorServer.h"

namespace {

// The configuration reads the installed version into 64 bytes.
constexpr size_t kVersionCapacity = 64;

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool FetchManifest(const std::string& iniPath, std::string& manifest) {
    std::string address;
    plat::profile::GetString(iniPath, "common", "updateUrl", vendor_server::DefaultManifestAddress(), address, 256);
    if (address.empty()) return false;
    CHttpClient http(vendor_server::kUserAgent);
    return http.Request("GET", address.c_str(), nullptr, manifest, true) && !manifest.empty();
}

// The newest version is recorded as the manifest writes it: a text that could not be read back as
// written (too long, or a line break that would end the configuration line) is no version.
bool IsRecordableVersion(const std::string& version) {
    if (version.empty() || version.size() >= kVersionCapacity) return false;
    for (unsigned char c : version)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

std::string DownloadAddress(const std::string& manifestDownload) {
    // Anything else could start a local program or another handler with the seller's rights.
    if (manifestDownload.empty() || plat::net::CheckUrl(manifestDownload) != plat::net::kOk)
        return vendor_server::DefaultDownloadPage();
    if (EndsWith(manifestDownload, ".htm") || EndsWith(manifestDownload, ".html")) return manifestDownload;
    const char* separator = manifestDownload.find('?', 1) != std::string::npos ? "&t=" : "?&t=";
    return manifestDownload + separator + std::to_string(static_cast<int>(std::time(nullptr)));
}

bool CheckForUpdate(const std::string& iniPath, std::string* offeredVersion) {
    if (offeredVersion) offeredVersion->clear();
    std::string manifest;
    if (!FetchManifest(iniPath, manifest)) return false;
    const std::string newest = GetElementText(manifest, "version");
    if (!IsRecordableVersion(newest)) return false;
    std::string installed;
    plat::profile::GetString(iniPath, "common", "version", "1.0.0.0", installed, kVersionCapacity);
    if (!IsOlderVersion(installed, newest)) return false;
    if (offeredVersion) *offeredVersion = newest;

    if (plat::dialogs::MessageBox("发现更新的版本，现在是否更新?", "版本升级", plat::dialogs::Buttons::YesNo,
                                  plat::dialogs::Icon::Question) != plat::dialogs::Answer::Yes)
        return false;
    // When no browser could be started the seller has nothing to install from: the program starts
    // as usual and asks again next time.
    if (!plat::shell::Open(DownloadAddress(GetElementText(manifest, "download")))) return false;
    plat::profile::WriteString(iniPath, "common", "version", newest);
    return true;
}
