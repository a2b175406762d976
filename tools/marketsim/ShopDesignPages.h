// The shop-design service as the program meets it (beside the library's pages of DesignPages.h):
//  - "/shop/design.htm" (GET): the design page with the form token, the module edit addresses, the
//    shop id in the layout link ">布局</a>" and the left region's custom module; while the shop
//    offers the new editor (Shop::offersNewEditor) the new editor's page instead, which has the
//    token and the "回到旧版" (back to the old version) link with the shop's sid, but no modules.
//  - "/shop/design.htm?action=shop/page_action&event_submit_do_publish=..." (POST): publishes the
//    design; the answer carries "操作成功" (operation successful).
//  - "/common/edit_module.htm" (POST): a multipart post of the shop sign editor saves the banner of
//    the head module; a form post while the shop must upgrade (Shop::requiresUpgrade) is answered
//    with the "升级到旺铺" offer whose script names updateUrl; everything else goes on to the
//    module editor of DesignPages.h.
//  - the upgrade page (the path of Shop::upgradeUrl as it is at installation): GET upgrades the shop.
//  - "/shop/sup/super_theme_common.do?id=...&method=setTheme" (GET): sets the colour theme.
//  - the site-admin host's "/userback/saveBackComment.htm" (POST): the feedback form that takes the
//    shop back to the old editor.
// Every request needs the session cookie; form posts need the shop's form token. Pages are GBK.
#pragma once

#include "marketsim/DesignPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

inline constexpr char kSiteAdminHost[] = "siteadmin.taobao.com";
inline constexpr char kShopDesignPath[] = "/shop/design.htm";
inline constexpr char kModuleEditPath[] = "/common/edit_module.htm";
inline constexpr char kThemePath[] = "/shop/sup/super_theme_common.do";
inline constexpr char kFeedbackPath[] = "/userback/saveBackComment.htm";

// Install after InstallDesignPages: the module editor route here answers in front of its own.
void InstallShopDesignPages(Server& server, Shop& shop, const DesignHosts& hosts = DesignHosts());

}  // namespace marketsim
