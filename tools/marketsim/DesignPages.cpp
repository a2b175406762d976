// The shop-design service: design page, module editor and save, layout save, shop front.
#include "marketsim/DesignPages.h"

#include <set>

#include "marketsim/FormDecoding.h"
#include "marketsim/LayoutText.h"
#include "marketsim/PageText.h"

namespace marketsim {
namespace {

// These two arrays run in parallel. Index s pairs a section with the id of its wrapper div, and
// the order head, body, foot is also the order in which ApplyLayout reads a layout's sections.
const char* const kSectionKeys[] = {"hd-simple", "bd-simple", "ft-simple"};
const ShopSection kSections[] = {ShopSection::Head, ShopSection::Body, ShopSection::Foot};


// The heading shown in each module box is chosen by prototype id. Prototype "3" is the only one
// with an editor and with content in this file.
const char* ModuleTitle(const std::string& prototypeId) {
    if (prototypeId == "2") return "店铺招牌";
    if (prototypeId == "3") return "自定义内容区";
    if (prototypeId == "6") return "宝贝推荐";
    return "模块";
}

const ShopLayoutSection& LayoutOf(const Shop& shop, ShopSection section) {
    // Any section other than Head or Body maps to the foot layout.
    return section == ShopSection::Head ? shop.headLayout : section == ShopSection::Body ? shop.bodyLayout : shop.footLayout;
}

// Region names of a section in page order: the section's usual columns first (even when empty, so
// a module can be added to them), then any other name its modules use.
std::vector<std::string> RegionsOf(const Shop& shop, ShopSection section) {
    // For a body section whose modules use "main" and "side", the result is {"main","sub","side"}.
    // A head section with no modules gives {"main"}.
    std::vector<std::string> regions{"main"};
    if (section == ShopSection::Body) regions.push_back("sub");
    for (const ShopModule& module : shop.modules) {
        if (module.section != section) continue;
        bool known = false;
        for (const std::string& region : regions) known = known || region == module.region;
        if (!known) regions.push_back(module.region);
    }
    return regions;
}

void AppendModule(const ShopModule& module, std::string& html) {
    // The attribute order id, prototype id, uri is what clients scrape.
    html += "<div class=\"J_TModule tb-module\" data-id=\"" + module.id + "\" data-prototypeid=\"" + module.prototypeId +
            "\" data-uri=\"" + module.dataUri + "\">\n";
    html += "<b class=\"J_TModuleMark\" data-id=\"" + module.id + "\" data-prototypeid=\"" + module.prototypeId + "\"></b>\n";
    html += std::string("<div class=\"hd\"><h3>") + ModuleTitle(module.prototypeId) + "</h3></div>\n";
    // Only prototype "3" shows content, and it is inserted unescaped so that stored markup
    // renders. Empty content shows the placeholder that asks the user to edit.
    if (module.prototypeId == "3") {
        html += "<div class=\"custom-area\">";
        html += module.content.empty() ? "<span class=\"moduleBodyInfo\">该模块还没有内容，请点击编辑</span>" : module.content;
        html += "</div>\n";
    } else {
        html += "<div class=\"bd\"></div>\n";
    }
    html += "</div>\n";
}

void AppendSection(const Shop& shop, ShopSection section, const char* key, std::string& html) {
    const ShopLayoutSection& layout = LayoutOf(shop, section);
    html += std::string("<div class=\"layout section\" id=\"") + key + "\">\n";
    html += "<div class=\"J_TLayout grid\" data-id=\"" + layout.id + "\" data-prototypeid=\"" + layout.prototypeId +
            "\">\n";
    for (const std::string& region : RegionsOf(shop, section)) {
        html += "<div class=\"J_TRegion col-" + region + "\" data-modules=\"" + region + "\">\n";
        // Within a region, modules appear in shop.modules order. That makes the list order the
        // page order.
        for (const ShopModule& module : shop.modules) {
            if (module.section == section && module.region == region) AppendModule(module, html);
        }
        html += "</div>\n";
    }
    html += "</div>\n</div>\n";
}

HttpResponse GbkPage(const std::string& utf8Html) { return HttpResponse::Text(Gbk(utf8Html)); }

// The login redirect carries the percent-encoded design page address in redirectURL.
HttpResponse ToLogin(const DesignHosts& hosts) {
    return HttpResponse::Redirect("http://" + hosts.login + "/member/login.jhtml?redirectURL=http%3A%2F%2F" +
                                  hosts.design + "%2Fdesign.htm");
}

std::string EditPage(const ShopModule& module, const std::string& notice) {
    // The form posts back to the module's data URI. Content is escaped inside the textarea so that
    // stored markup comes back as text.
    return "<html><head><title>自定义内容区编辑</title></head><body>\n<h2>自定义内容区编辑</h2>\n" + notice +
           "<form method=\"post\" action=\"" + HtmlEscape(module.dataUri) + "\">\n<textarea name=\"summary\">" +
           HtmlEscape(module.content) + "</textarea>\n</form>\n</body></html>\n";
}

std::string ErrorPage(const std::string& reason) {
    return "<html><head><title>出错了</title></head><body><p class=\"error\">" + reason + "</p></body></html>\n";
}

// Builds the reply that SaveLayout sends; each message it receives is one of this file's fixed
// texts.
std::string JsonAnswer(bool success, const std::string& message) {
    return std::string("{\"success\":") + (success ? "true" : "false") + ",\"message\":\"" + message + "\"}";
}

HttpResponse SaveModule(Shop& shop, const HttpRequest& request, const DesignHosts& hosts) {
    // The lock is held to the end because module points into shop.modules. Checks run in this
    // order: session (redirect to login), token, action fields, page and module addressing. Each
    // failure after the session check returns an error page.
    std::unique_lock<std::mutex> lock = shop.Lock();
    if (!shop.HasSession(request)) return ToLogin(hosts);
    if (!shop.TokenMatches(request.FormParam("_tb_token_"))) return GbkPage(ErrorPage("页面已过期，请刷新后重试"));
    if (request.FormParam("action") != "shop/module_action" ||
        request.FormParam("event_submit_do_save_parameters") != "true")
        return GbkPage(ErrorPage("未知操作"));
    const std::string moduleId = request.FormParam("moduleId");
    const std::string addressedId = request.QueryParam("moduleId");
    // moduleId in the query is optional, but when present it must equal the one in the form.
    if (request.FormParam("pageId") != shop.pageId || (!addressedId.empty() && addressedId != moduleId))
        return GbkPage(ErrorPage("页面不存在"));
    ShopModule* module = shop.FindModule(moduleId);
    // Only custom-content modules can be saved, and the form must also name prototype "3".
    if (!module || module->prototypeId != "3" || request.FormParam("prototypeId") != "3")
        return GbkPage(ErrorPage("模块不存在"));
    // summary arrives as GBK and is stored as UTF-8. Clearing published marks the shop as having
    // unpublished changes.
    module->content = Utf8FromGbk(request.FormParam("summary"));
    shop.published = false;
    return GbkPage(EditPage(*module, "<p class=\"ok\">保存成功</p>\n"));
}

HttpResponse ShowModuleEditor(Shop& shop, const HttpRequest& request, const DesignHosts& hosts) {
    std::unique_lock<std::mutex> lock = shop.Lock();
    if (!shop.HasSession(request)) return ToLogin(hosts);
    // Showing the editor needs a session but no form token. An unknown id or a module that is not
    // prototype "3" gives the error page.
    ShopModule* module = shop.FindModule(request.QueryParam("moduleId"));
    if (!module || module->prototypeId != "3") return GbkPage(ErrorPage("模块不存在"));
    return GbkPage(EditPage(*module, ""));
}

// Rebuilds the shop's module list from a layout text: listed modules keep their content and take
// the listed region, "0" creates a module, a module left out is deleted.
bool ApplyLayout(Shop& shop, const LayoutTextDocument& layout, std::string& reason) {
    const LayoutTextSection* sections[] = {&layout.head, &layout.body, &layout.foot};
    std::vector<ShopModule> rebuilt;
    std::set<std::string> seen;
    // Everything is validated into rebuilt first. shop.modules is cleared only after all three
    // sections pass, so a rejected layout leaves the shop unchanged.
    for (int s = 0; s < 3; ++s) {
        const ShopLayoutSection& expected = LayoutOf(shop, kSections[s]);
        if (sections[s]->id != expected.id || sections[s]->prototypeId != expected.prototypeId) {
            reason = "布局数据与页面不符";
            return false;
        }
        for (const LayoutTextModule& listed : sections[s]->modules) {
            ShopModule module;
            if (listed.id == "0") {
                // A module listed as "0" starts with an empty id and no content.
                module.prototypeId = listed.prototypeId;
                module.section = kSections[s];
            } else {
                const ShopModule* existing = shop.FindModule(listed.id);
                // A listed id fails if it is unknown, belongs to another section, or appears a
                // second time; seen.insert returns false on the repeat. Moving a body module into
                // the head is therefore refused.
                if (!existing || existing->section != kSections[s] || !seen.insert(listed.id).second) {
                    reason = "模块不存在";
                    return false;
                }
                // The copy keeps the module's id, prototype, content and data URI; only its region
                // changes.
                module = *existing;
            }
            module.region = listed.region;
            rebuilt.push_back(module);
        }
    }
    shop.modules.clear();
    // Modules are added back in listing order, which becomes their order on the design page.
    for (ShopModule& module : rebuilt) shop.AddModule(std::move(module));
    return true;
}

HttpResponse SaveLayout(Shop& shop, const HttpRequest& request) {
    std::unique_lock<std::mutex> lock = shop.Lock();
    // Every refusal here is JSON, including a missing session, which never redirects. published is
    // cleared only when the layout was applied.
    if (request.method != "POST") return GbkPage(JsonAnswer(false, "请求方式错误"));
    if (!shop.HasSession(request)) return GbkPage(JsonAnswer(false, "请先登录"));
    if (!shop.TokenMatches(request.FormParam("_tb_token_"))) return GbkPage(JsonAnswer(false, "页面已过期，请刷新后重试"));
    if (request.FormParam("pageId") != shop.pageId) return GbkPage(JsonAnswer(false, "页面不存在"));
    LayoutTextDocument layout;
    if (!ParseLayoutText(request.FormParam("layout"), layout)) return GbkPage(JsonAnswer(false, "布局数据错误"));
    std::string reason;
    if (!ApplyLayout(shop, layout, reason)) return GbkPage(JsonAnswer(false, reason));
    shop.published = false;
    return GbkPage(JsonAnswer(true, "操作成功"));
}

HttpResponse ShopFront(Shop& shop) {
    std::unique_lock<std::mutex> lock = shop.Lock();
    // No session is needed to view the shop front. Edition 1 gets one label and any other value
    // gets the second.
    std::string html = "<html><head><title>淘宝店铺</title></head><body>\n<div id=\"shop-info\"><span>旺铺版本：" +
                       std::string(shop.edition == 1 ? "标准版" : "扶植版") + "</span></div>\n<div id=\"content\">\n";
    for (const ShopModule& module : shop.modules) {
        // Only non-empty custom content is shown, unescaped and in module order.
        if (module.prototypeId == "3" && !module.content.empty()) html += "<div class=\"custom\">" + module.content + "</div>\n";
    }
    html += "</div>\n</body></html>\n";
    return GbkPage(html);
}

}  // namespace

std::string DesignHosts::ShopFrontOf(const std::string& shopId) const {
    std::string host = shopFront;
    // Only the first "%s" is replaced. A template without one is returned unchanged, and "s%s"
    // with shop id "42" gives "s42".
    size_t slot = host.find("%s");
    if (slot != std::string::npos) host.replace(slot, 2, shopId);
    return host;
}

std::string DesignPageHtml(const Shop& shop, const DesignHosts& hosts) {
    // The caller holds the shop's lock. The J_Save form carries the token and pageId that
    // SaveLayout compares against the shop.
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
        "<title>店铺装修</title></head>\n<body>\n<div id=\"toolbar\"><ul>\n"
        "<li><a href=\"http://" + hosts.design + "/design.htm?shop_id=" + shop.shopId + "\" target=\"_self\">布局</a></li>\n"
        "<li><a href=\"http://" + hosts.ShopFrontOf(shop.shopId) + "/\" target=\"_blank\">查看店铺</a></li>\n"
        "</ul></div>\n"
        "<form id=\"J_Save\" action=\"/jsonResult.htm\" method=\"post\">\n"
        "<input type=\"hidden\" name=\"_tb_token_\" value=\"" + shop.formToken + "\">\n"
        "<input type=\"hidden\" name=\"action\" value=\"layout/layout_action\">\n"
        "<input type=\"hidden\" name=\"event_submit_do_save_layout\" value=\"true\">\n"
        "<input type=\"hidden\" name=\"pageId\" value=\"" + shop.pageId + "\">\n"
        "</form>\n<div id=\"content\">\n";
    for (int s = 0; s < 3; ++s) AppendSection(shop, kSections[s], kSectionKeys[s], html);
    html += "</div>\n</body></html>\n";
    return html;
}

HttpResponse AnswerModuleEditRequest(const HttpRequest& request, Shop& shop, const DesignHosts& hosts) {
    // A POST saves; any other method shows the editor.
    return request.method == "POST" ? SaveModule(shop, request, hosts) : ShowModuleEditor(shop, request, hosts);
}

void InstallDesignPages(Server& server, Shop& shop, const DesignHosts& hosts) {
    server.Route(hosts.design, "/design.htm", [&shop, hosts](const HttpRequest& request) {
        // The design page is built under the lock, as DesignPageHtml requires.
        std::unique_lock<std::mutex> lock = shop.Lock();
        if (!shop.HasSession(request)) return ToLogin(hosts);
        return GbkPage(DesignPageHtml(shop, hosts));
    });
    server.Route(hosts.design, "/common/edit_module.htm",
                 [&shop, hosts](const HttpRequest& request) { return AnswerModuleEditRequest(request, shop, hosts); },
                 ChangesWhenPosted);
    server.Route(hosts.design, "/jsonResult.htm", [&shop](const HttpRequest& request) { return SaveLayout(shop, request); },
                 ChangesAlways);
    // The front host is worked out once, at install time. A later change to shop.shopId does not
    // move this route.
    std::string frontHost;
    {
        std::unique_lock<std::mutex> lock = shop.Lock();
        frontHost = hosts.ShopFrontOf(shop.shopId);
    }
    server.Route(frontHost, "/", [&shop](const HttpRequest&) { return ShopFront(shop); });
}

}  // namespace marketsim
