// A plain-text account of a shop's state for people watching a demonstration: edition, login,
// modules with their contents, picture space, categories, products and their categories, theme and
// whether the design is published. UTF-8, one fact a line.
#pragma once
#include <string>

#include "marketsim/Shop.h"

namespace marketsim {

// The caller holds the shop's lock.
std::string DescribeShop(const Shop& shop);

}  // namespace marketsim
