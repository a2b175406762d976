// Marketplace and vendor host names, the one table the program and the library read. Each is
// configuration: section "hosts" of the per-user configuration file overrides the compiled-in
// default, read on every call so that a changed file takes effect without a restart. Texts are in
// the ANSI code page.
#pragma once
#include <string>

namespace plat::hosts {

enum class Host {
    Design,       // key "design": shop-design service
    Picture,      // key "picture": picture space (always port 80)
    Category,     // key "category": shop-category administration
    Login,        // key "login"
    Account,      // key "account"
    Portal,       // key "portal"
    SellerAdmin,  // key "sellerAdmin": seller administration
    SiteAdmin,    // key "siteAdmin": site administration (feedback form)
    Update,       // key "update": the vendor's update server
    ShopFront,    // key "shopFront": a pattern in which the first "%s" stands for the shop id
};

// The configured name, or the default when the file names none or an empty one.
std::string Name(Host host);

// The shop front pattern with its first "%s" replaced by the shop id (a pattern, not a format).
std::string ShopFront(const std::string& shopId);

}  // namespace plat::hosts
