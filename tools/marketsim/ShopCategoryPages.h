// The category host's category editor, as the program replaces a shop's categories with it:
//  - "/shop_category.htm" (GET): the shop's categories in display order, each top-level one as
//    <li class="cat-sup" data-id="ID"> and its sub-categories right after it as
//    <li class="cat-sub" data-id="ID">, each holding <img class="cat-img" src="ADDRESS"> and
//    <span class="cat-name">NAME</span> (address and name HTML-escaped).
//  - "/shopCategory.htm?action=%2FShopCategoryAction&event_submit_do_save_category=true&..." (POST
//    form): the save action. "cats-del" names categories to delete, joined by "-"; "data" is a JSON
//    text {"items":[...]} of categories to save, each with catId ("no-N" makes a new one, an
//    existing id changes that one), catName (percent-encoded UTF-8), catImg and childs (the
//    sub-categories, same fields). The deletions are applied first, then the items. Invalid JSON
//    or an id the shop does not hold changes nothing and answers "success":false.
// Both need the session cookie, the save also the form token. Pages are GBK.
#pragma once

#include "marketsim/CategoryPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

inline constexpr char kCategoryEditorPath[] = "/shop_category.htm";
inline constexpr char kCategorySavePath[] = "/shopCategory.htm";

void InstallShopCategoryPages(Server& server, Shop& shop, const CategoryPageHosts& hosts = CategoryPageHosts());

}  // namespace marketsim
