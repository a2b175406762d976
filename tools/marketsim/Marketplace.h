// The whole simulated marketplace for one shop: login pages, the shop-design service (the library's
// and the program's pages), the picture host (uploads and the picture space), the pictures at their
// addresses, the category host (category editor and product-list pages), on the marketplace's
// default host names.
//
// Every request that asks to change the shop (a module, layout or category save, a picture upload
// or deletion, an item put into a category, a theme, a publish, the shop sign, the upgrade, the
// old-editor feedback) is recorded with HttpRequest::changesShop set, whether or not it succeeds;
// reading pages and logging in are not. Server::ChangingRequests lists them.
#pragma once

#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

// The shop must outlive the server's use of the routes.
void InstallMarketplace(Server& server, Shop& shop);

}  // namespace marketsim
