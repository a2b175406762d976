// Host names: compiled-in defaults, overridden by section "hosts" of the configuration file.
#include "platform/hosts.h"

#include "platform/profile.h"
#include "platform/shell.h"

namespace plat::hosts {
namespace {

struct Entry {
    const char* key;
    const char* fallback;
};

// In the order of Host.
const Entry kHosts[] = {
    {"design", "wangpu.taobao.com"},
    {"picture", "tadget.taobao.com"},
    {"category", "shop.taobao.com"},
    {"login", "login.taobao.com"},
    {"account", "i.taobao.com"},
    {"portal", "www.taobao.com"},
    {"sellerAdmin", "mai.taobao.com"},
    {"siteAdmin", "siteadmin.taobao.com"},
    {"update", "update.ornavel.example"},
    {"shopFront", "shop%s.taobao.com"},
};
static_assert(sizeof kHosts / sizeof kHosts[0] == static_cast<size_t>(Host::ShopFront) + 1,
              "one entry for each host");

}  // namespace

std::string Name(Host host) {
    const Entry& entry = kHosts[static_cast<size_t>(host)];
    std::string value;
    plat::profile::GetString(plat::shell::ConfigFile(), "hosts", entry.key, entry.fallback, value);
    if (value.empty()) value = entry.fallback;  // an empty entry would give addresses without a host
    return value;
}

std::string ShopFront(const std::string& shopId) {
    std::string host = Name(Host::ShopFront);
    const size_t slot = host.find("%s");
    if (slot != std::string::npos) host.replace(slot, 2, shopId);
    return host;
}

}  // namespace plat::hosts
