// A believable seller's shop for demonstrations: a design page with the usual modules (shop sign in
// the head, custom content areas in the main and left columns, item recommendations, a footer),
// leftovers of an earlier decoration in the picture space, a few categories the seller made by hand,
// and thirty clothing and accessory items with Chinese titles for item sorting to work on.
#pragma once

#include "marketsim/Shop.h"

namespace marketsim {

// Fills an empty shop. The edition, the login state and the session settings stay as the caller
// set them, so one sample serves both editions. The caller holds no lock on the shop.
void FillSampleShop(Shop& shop);

}  // namespace marketsim
