// The shop-design service of the simulated marketplace: the design page with its modules, save
// form and layout; the module save; the layout save ("/jsonResult.htm"); and the shop front with
// its edition marker. Pages are GBK; every design request needs the shop's session cookie.
#pragma once
#include <string>

#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

// Host names the pages answer on and link to (the marketplace's defaults).
struct DesignHosts {
    std::string design = "wangpu.taobao.com";
    std::string login = "login.taobao.com";
    std::string shopFront = "shop%s.taobao.com";   // the first "%s" stands for the shop id

    std::string ShopFrontOf(const std::string& shopId) const;
};

// Routes, on the design host: "/design.htm" (GET), "/common/edit_module.htm" (GET at a module's
// edit address shows its editor, the module's code HTML-escaped in <textarea name="summary">; POST
// saves a custom module's content), "/jsonResult.htm" (POST saves the layout); and "/"
// on the shop front host of the shop's id as it is now. The shop must outlive the server's use of
// these routes.
void InstallDesignPages(Server& server, Shop& shop, const DesignHosts& hosts = DesignHosts());

// The answer of "/common/edit_module.htm" to one request (what its route runs), so that other page
// sets can answer some requests themselves and leave the rest to it.
HttpResponse AnswerModuleEditRequest(const HttpRequest& request, Shop& shop, const DesignHosts& hosts = DesignHosts());

// The design page of the shop as UTF-8 HTML (the route sends it as GBK). The caller holds the
// shop's lock.
std::string DesignPageHtml(const Shop& shop, const DesignHosts& hosts = DesignHosts());

}  // namespace marketsim
