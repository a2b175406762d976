// Marketplace host names the library talks to. Each is configuration: section "hosts" of the
// per-user configuration file overrides the compiled-in default, read on every call so that a
// changed file takes effect without a restart.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>

namespace endpoints {

std::u16string DesignHost();    // key "design": shop-design service
std::u16string PictureHost();   // key "picture": picture space (always port 80)
std::u16string CategoryHost();  // key "category": shop-category administration
std::u16string LoginHost();     // key "login"
std::u16string AccountHost();   // key "account"
std::u16string PortalHost();    // key "portal"
// Key "shopFront": a host pattern in which the first "%s" stands for the shop id.
std::u16string ShopFrontHost(const std::u16string& shopId);

// "http://" + DesignHost(), without a trailing slash.
std::u16string DesignRoot();

}  // namespace endpoints
