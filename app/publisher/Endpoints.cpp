// Host names: compiled-in defaults, overridden by section "hosts" of the per-user configuration
// file (the same keys the library reads).
#include "publisher/Endpoints.h"

#include "platform/profile.h"
#include "platform/shell.h"

namespace app_endpoints {
namespace {

std::string Host(const char* key, const char* fallback) {
    std::string value;
    plat::profile::GetString(plat::shell::ConfigFile(), "hosts", key, fallback, value);
    if (value.empty()) value = fallback;  // an empty entry would give addresses without a host
    return value;
}

}  // namespace

std::string DesignHost() { return Host("design", "wangpu.taobao.com"); }
std::string PictureHost() { return Host("picture", "tadget.taobao.com"); }
std::string CategoryHost() { return Host("category", "shop.taobao.com"); }
std::string LoginHost() { return Host("login", "login.taobao.com"); }
std::string AccountHost() { return Host("account", "i.taobao.com"); }
std::string PortalHost() { return Host("portal", "www.taobao.com"); }
std::string SellerAdminHost() { return Host("sellerAdmin", "mai.taobao.com"); }
std::string SiteAdminHost() { return Host("siteAdmin", "siteadmin.taobao.com"); }
std::string UpdateHost() { return Host("update", "update.ornavel.example"); }

std::string ShopFrontHost(const std::string& shopId) {
    // The configured text is a pattern, not a format: only its first "%s" is replaced.
    std::string host = Host("shopFront", "shop%s.taobao.com");
    const size_t slot = host.find("%s");
    if (slot != std::string::npos) host.replace(slot, 2, shopId);
    return host;
}

}  // namespace app_endpoints
