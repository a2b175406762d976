// Marketplace and vendor host names the program talks to, from the shared host table: section "hosts"
// of the per-user configuration file overrides the compiled-in default, read on every call so that
// a changed file takes effect without a restart. Texts are in the ANSI code page.
#pragma once
#include <string>

namespace app_endpoints {

std::string DesignHost();       // key "design": shop-design service
std::string PictureHost();      // key "picture": picture space (always port 80)
std::string CategoryHost();     // key "category": shop-category administration
std::string LoginHost();        // key "login"
std::string AccountHost();      // key "account"
std::string PortalHost();       // key "portal"
std::string SellerAdminHost();  // key "sellerAdmin": seller administration
std::string SiteAdminHost();    // key "siteAdmin": site administration (feedback form)
std::string UpdateHost();       // key "update": the vendor's update server
// Key "shopFront": a host pattern in which the first "%s" stands for the shop id.
std::string ShopFrontHost(const std::string& shopId);

}  // namespace app_endpoints
