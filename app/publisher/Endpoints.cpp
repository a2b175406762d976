// The program's names for the shared host table.
#include "publisher/Endpoints.h"

#include "platform/hosts.h"

namespace app_endpoints {

using plat::hosts::Host;
using plat::hosts::Name;

// Each accessor forwards to the shared table on every call and keeps no copy. ShopFrontHost alone
// takes an argument, handing the shop id to plat::hosts::ShopFront.
std::string DesignHost() { return Name(Host::Design); }
std::string PictureHost() { return Name(Host::Picture); }
std::string CategoryHost() { return Name(Host::Category); }
std::string LoginHost() { return Name(Host::Login); }
std::string AccountHost() { return Name(Host::Account); }
std::string PortalHost() { return Name(Host::Portal); }
std::string SellerAdminHost() { return Name(Host::SellerAdmin); }
std::string SiteAdminHost() { return Name(Host::SiteAdmin); }
std::string UpdateHost() { return Name(Host::Update); }
std::string ShopFrontHost(const std::string& shopId) { return plat::hosts::ShopFront(shopId); }

}  // namespace app_endpoints
