// The whole simulated marketplace for one shop: login pages, the shop-design service (the library's
// and the program's pages), the picture host (uploads and the picture space), the category host
// (category editor and product-list pages), on the marketplace's default host names.
#pragma once

#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

// The shop must outlive the server's use of the routes.
void InstallMarketplace(Server& server, Shop& shop);

}  // namespace marketsim
