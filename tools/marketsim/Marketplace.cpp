/*
 * Installs every page group of the simulated marketplace on one server, all sharing the one shop
 * state and each on its default host names. Installation order matters where two groups route the
 * same path, so reordering these calls can change which page answers.
 */
#include "marketsim/Marketplace.h"

#include "marketsim/CategoryPages.h"
#include "marketsim/DesignPages.h"
#include "marketsim/LoginPages.h"
#include "marketsim/PictureFiles.h"
#include "marketsim/PictureSpacePages.h"
#include "marketsim/PictureUploadPages.h"
#include "marketsim/ShopCategoryPages.h"
#include "marketsim/ShopDesignPages.h"

namespace marketsim {

void InstallMarketplace(Server& server, Shop& shop) {
    InstallLoginPages(server, shop);
    InstallDesignPages(server, shop);
    // After the design pages: its module editor route answers in front of theirs.
    InstallShopDesignPages(server, shop);
    InstallPictureUploadPages(server, shop);
    InstallPictureSpacePages(server, shop);
    InstallPictureFiles(server, shop);
    InstallCategoryPages(server, shop);
    InstallShopCategoryPages(server, shop);
}

}  // namespace marketsim
