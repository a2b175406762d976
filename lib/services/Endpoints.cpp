// Marketplace host names: compiled-in defaults, overridden by section "hosts" of the per-user
// configuration file.
#include "Endpoints.h"

#include <platform/profile.h>
#include <platform/shell.h>
#include <platform/text.h>

namespace endpoints {
namespace {

std::u16string Host(const char* key, const char* fallback) {
    std::string value;
    plat::profile::GetString(plat::shell::ConfigFile(), "hosts", key, fallback, value);
    if (value.empty()) value = fallback;   // an empty entry would give addresses without a host
    return plat::text::AnsiToUtf16(value);
}

}  // namespace

std::u16string DesignHost() { return Host("design", "wangpu.taobao.com"); }
std::u16string PictureHost() { return Host("picture", "tadget.taobao.com"); }
std::u16string CategoryHost() { return Host("category", "shop.taobao.com"); }
std::u16string LoginHost() { return Host("login", "login.taobao.com"); }
std::u16string AccountHost() { return Host("account", "i.taobao.com"); }
std::u16string PortalHost() { return Host("portal", "www.taobao.com"); }

std::u16string ShopFrontHost(const std::u16string& shopId) {
    // The configured text is a pattern, not a format: only its first "%s" is replaced.
    std::u16string host = Host("shopFront", "shop%s.taobao.com");
    size_t slot = host.find(u"%s");
    if (slot != std::u16string::npos) host.replace(slot, 2, shopId);
    return host;
}

std::u16string DesignRoot() { return u"http://" + DesignHost(); }

}  // namespace endpoints
