/*
 * Compares the server's catalogue, fetched from the "tpUpdateUrl" address, with the local
 * "tpVersion.xml" to decide which templates to fetch. CheckTemplateCatalogue fetches and parses
 * both and fills toFetch and localVersions. UpdateTemplates downloads those entries and then hands
 * the merged versions to WriteTemplateCatalogue, which replaces the local file through a ".new"
 * copy and a rename.
 */
#include "update/TemplateCatalogue.h"

#include "http/HttpClient.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "update/Version.h"
#include "update/VendorServer.h"

namespace {

const char kCatalogueName[] = "tpVersion.xml";

bool FetchServerCatalogue(const std::string& iniPath, std::string& text) {
    std::string address;
    plat::profile::GetString(iniPath, "common", "tpUpdateUrl", "", address, 260);
    // A missing key yields the empty default, which ends the check before any request.
    if (address.empty()) return false;
    CHttpClient http(vendor_server::kUserAgent);
    return http.Request("GET", vendor_server::WithCacheBreaker(address).c_str(), nullptr, text, false) &&
           !text.empty();
}

}  // namespace

bool CheckTemplateCatalogue(const std::string& iniPath, const std::string& templateDir, TemplateCatalogueCheck& check) {
    // Resetting first means a false return never leaves an earlier check's entries behind.
    check = TemplateCatalogueCheck();
    std::string serverText, localText;
    if (!FetchServerCatalogue(iniPath, serverText)) return false;
    TemplateMap serverVersions, serverAddresses, unusedAddresses;
    ParseTemplateCatalogue(serverText, serverVersions, serverAddresses);
    // Without a local catalogue nothing could be recorded, so nothing is fetched.
    if (templateDir.empty() || !plat::fs::ReadFile(plat::fs::Join(templateDir, kCatalogueName), localText))
        return false;
    // Only the local versions are needed; the local addresses are discarded.
    ParseTemplateCatalogue(localText, check.localVersions, unusedAddresses);

    for (const auto& [name, version] : serverVersions) {
        if (!IsUsableTemplateName(name) || !IsUsableTemplateVersion(version)) continue;
        const auto local = check.localVersions.find(name);
        if (local != check.localVersions.end() && !IsOlderVersion(local->second, version)) continue;
        const auto address = serverAddresses.find(name);
        // A name without an address still goes on the list, with an empty address.
        check.toFetch.push_back({name, address == serverAddresses.end() ? std::string() : address->second, version});
    }
    return true;
}

bool WriteTemplateCatalogue(const std::string& templateDir, const std::string& text) {
    const std::string file = plat::fs::Join(templateDir, kCatalogueName);
    const std::string written = file + ".new";
    if (plat::fs::WriteFile(written, text) && plat::fs::Rename(written, file)) return true;
    // On any failure the partial ".new" file is removed, so a stale copy is not left behind.
    plat::fs::RemoveFile(written);
    return false;
}
