// The program's side of the shop-design service: its design page, publish, shop sign editor,
// upgrade offer, theme and the old-editor feedback form.
#include "marketsim/ShopDesignPages.h"

#include <vector>

#include "marketsim/FormDecoding.h"
#include "marketsim/HeaderText.h"
#include "marketsim/MultipartForm.h"
#include "marketsim/PageText.h"

namespace marketsim {
namespace {

// Every page and JSON answer here is written as UTF-8 text and converted to GBK on the way out,
// matching the charset that SimplePage and NewEditorPage declare.
HttpResponse GbkPage(const std::string& utf8Html) { return HttpResponse::Text(Gbk(utf8Html)); }

// Builds {"success":true|false,"message":"..."} by concatenation, with the message placed between
// the quotes as given.
HttpResponse JsonAnswer(bool success, const std::string& messageUtf8) {
    return GbkPage(std::string("{\"success\":") + (success ? "true" : "false") + ",\"message\":\"" + messageUtf8 +
                   "\"}");
}

// The return address already carries its percent-encoding ("%3A%2F%2F" for "://" and "%2F" for
// "/"), so it leads back to this design host's design page after login.
HttpResponse ToLogin(const DesignHosts& hosts) {
    return HttpResponse::Redirect("http://" + hosts.login + "/member/login.jhtml?redirectURL=http%3A%2F%2F" +
                                  hosts.design + "%2Fshop%2Fdesign.htm");
}

std::string SimplePage(const std::string& title, const std::string& body) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"><title>" + title +
           "</title></head><body>\n" + body + "\n</body></html>\n";
}

// The new editor: the token, the way back, and a canvas that scripts fill (no module addresses).
std::string NewEditorPage(const Shop& shop) {
    return "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
           "<title>店铺装修 - 新版</title></head>\n<body>\n"
           "<div id=\"J_EditorTip\" class=\"editor-tip\">您正在使用新版店铺装修，如不习惯可以<a href=\"http://" +
           std::string(kSiteAdminHost) + "/userback/back.htm?sid=" + shop.editorSid +
           "&amp;from=wangpu\">回到旧版</a></div>\n"
           "<form id=\"J_Editor\" method=\"post\">\n"
           "<input type=\"hidden\" name=\"_tb_token_\" value=\"" + shop.formToken + "\">\n"
           "</form>\n<div id=\"J_Canvas\" class=\"canvas\"></div>\n</body></html>\n";
}

// The lock covers the session check and the page built from shop state. Without a session the
// answer is the login redirect rather than an error.
HttpResponse DesignPage(Shop& shop, const HttpRequest& request, const DesignHosts& hosts) {
    std::unique_lock<std::mutex> lock = shop.Lock();
    if (!shop.HasSession(request)) return ToLogin(hosts);
    if (shop.offersNewEditor) return GbkPage(NewEditorPage(shop));
    return GbkPage(DesignPageHtml(shop, hosts));
}

// Checks run in a fixed order: session, then form token, then the action in both query and form
// plus a non-empty event_submit_do_publish. The first failure picks the message and changes
// nothing, and only a request that passes every check sets published.
HttpResponse Publish(Shop& shop, const HttpRequest& request) {
    std::unique_lock<std::mutex> lock = shop.Lock();
    if (!shop.HasSession(request)) return JsonAnswer(false, "请先登录");
    if (!shop.TokenMatches(request.FormParam("_tb_token_"))) return JsonAnswer(false, "页面已过期，请刷新后重试");
    if (request.QueryParam("action") != "shop/page_action" || request.QueryParam("event_submit_do_publish").empty() ||
        request.FormParam("action") != "shop/page_action")
        return JsonAnswer(false, "未知操作");
    shop.published = true;
    return JsonAnswer(true, "操作成功");
}

// The pointer points into parts, so it is valid only while that vector lives unchanged; it is null
// when no part has the name.
const std::string* PartData(const std::vector<MultipartPart>& parts, const char* name) {
    const MultipartPart* part = FindPart(parts, name);
    return part ? &part->data : nullptr;
}

// A missing part never matches, not even an empty expected value.
bool PartIs(const std::vector<MultipartPart>& parts, const char* name, const std::string& value) {
    const std::string* data = PartData(parts, name);
    return data && *data == value;
}

std::string ShopSignEditor(const std::string& notice) {
    return SimplePage("店铺招牌编辑", "<h2>店铺招牌编辑</h2>\n" + notice +
                                          "<form method=\"post\" enctype=\"multipart/form-data\">\n"
                                          "<input type=\"file\" name=\"_fmd.u._0.b\">\n</form>");
}

// The body is parsed before the lock is taken, so a large upload is not parsed while the shop is
// held. A body that fails to parse gets the incomplete-data page even without a session.
HttpResponse SaveShopSign(Shop& shop, const HttpRequest& request, const DesignHosts& hosts) {
    std::vector<MultipartPart> parts;
    if (!ParseMultipart(request.body, MultipartBoundary(request.Header("Content-Type")), parts))
        return GbkPage(SimplePage("出错了", "<p class=\"error\">数据不完整</p>"));
    std::unique_lock<std::mutex> lock = shop.Lock();
    if (!shop.HasSession(request)) return ToLogin(hosts);
    // The editor reads the token field as it reads form values: percent-encoding is undone.
    const std::string* token = PartData(parts, "_tb_token_");
    if (!token || !shop.TokenMatches(FormDecode(*token)))
        return GbkPage(SimplePage("出错了", "<p class=\"error\">页面已过期，请刷新后重试</p>"));
    // The form must name the save-parameters event of the module action, the shop's current
    // pageId, prototype "2" and inHead "true". Any mismatch or missing part answers the
    // unknown-operation page.
    if (!PartIs(parts, "action", "shop/module_action") || !PartIs(parts, "event_submit_do_save_parameters", "true") ||
        !PartIs(parts, "pageId", shop.pageId) || !PartIs(parts, "prototypeId", "2") || !PartIs(parts, "inHead", "true"))
        return GbkPage(SimplePage("出错了", "<p class=\"error\">未知操作</p>"));
    const std::string* moduleId = PartData(parts, "moduleId");
    const std::string addressedId = request.QueryParam("moduleId");
    ShopModule* module = moduleId ? shop.FindModule(*moduleId) : nullptr;
    // The module named in the form must exist, have prototype "2" and sit in the head section. If
    // the query also names a moduleId, the two must be equal; a query without one is accepted.
    if (!module || module->prototypeId != "2" || module->section != ShopSection::Head ||
        (!addressedId.empty() && addressedId != *moduleId))
        return GbkPage(SimplePage("出错了", "<p class=\"error\">模块不存在</p>"));
    // A file input left empty fails here, because the part must carry a file name and non-empty
    // data.
    const MultipartPart* picture = FindPart(parts, "_fmd.u._0.b");
    if (!picture || !picture->hasFileName || picture->data.empty())
        return GbkPage(SimplePage("出错了", "<p class=\"error\">请选择招牌图片</p>"));
    // A missing height part stores an empty height instead of keeping the old one. Only the exact
    // value "true" for enableBanner enables the banner, and every save clears published.
    const std::string* height = PartData(parts, "height");
    shop.shopSign.fileName = picture->fileName;
    shop.shopSign.contentType = picture->contentType;
    shop.shopSign.bytes = picture->data;
    shop.shopSign.height = height ? *height : std::string();
    shop.shopSign.enabled = PartIs(parts, "enableBanner", "true");
    shop.published = false;
    return GbkPage(ShopSignEditor("<p class=\"ok\">保存成功</p>\n"));
}

// upgradeUrl goes into the script between single quotes exactly as the shop holds it.
std::string UpgradeOffer(const Shop& shop) {
    return SimplePage("温馨提示", "<p>您的店铺还在使用旧版店铺，自定义内容需要升级到旺铺后才能保存。</p>\n"
                                  "<a id=\"J_Upgrade\" href=\"javascript:void(0)\">升级到旺铺</a>\n"
                                  "<script type=\"text/javascript\">var updateUrl = '" +
                                      shop.upgradeUrl + "';</script>");
}

// Multipart posts always go to the sign save, whatever the upgrade state. Other posts that have a
// session while requiresUpgrade is set get the offer. Everything else, including GETs and posts
// without a session, falls through to AnswerModuleEditRequest after the lock's scope has ended.
HttpResponse ModuleEdit(Shop& shop, const HttpRequest& request, const DesignHosts& hosts) {
    if (request.method == "POST" && ContainsIgnoreCase(request.Header("Content-Type"), "multipart/form-data"))
        return SaveShopSign(shop, request, hosts);
    if (request.method == "POST") {
        std::unique_lock<std::mutex> lock = shop.Lock();
        if (shop.HasSession(request) && shop.requiresUpgrade) return GbkPage(UpgradeOffer(shop));
    }
    return AnswerModuleEditRequest(request, shop, hosts);
}

// The method is not checked, so any request with a session clears requiresUpgrade.
HttpResponse Upgrade(Shop& shop, const HttpRequest& request, const DesignHosts& hosts) {
    std::unique_lock<std::mutex> lock = shop.Lock();
    if (!shop.HasSession(request)) return ToLogin(hosts);
    shop.requiresUpgrade = false;
    return GbkPage(SimplePage("升级成功", "<p>恭喜，您的店铺已升级到旺铺。</p>"));
}

HttpResponse SetTheme(Shop& shop, const HttpRequest& request) {
    std::unique_lock<std::mutex> lock = shop.Lock();
    if (!shop.HasSession(request)) return JsonAnswer(false, "请先登录");
    // The token is read from the query, not the form. An empty id is rejected, and a theme change
    // clears published.
    if (!shop.TokenMatches(request.QueryParam("_tb_token_"))) return JsonAnswer(false, "页面已过期，请刷新后重试");
    const std::string id = request.QueryParam("id");
    if (request.QueryParam("method") != "setTheme" || id.empty()) return JsonAnswer(false, "参数错误");
    shop.themeId = id;
    shop.published = false;
    return JsonAnswer(true, "操作成功");
}

HttpResponse SaveFeedback(Shop& shop, const HttpRequest& request) {
    std::unique_lock<std::mutex> lock = shop.Lock();
    // The sid must equal the shop's editorSid. After offersNewEditor is cleared, DesignPage serves
    // the old design page again.
    if (request.method != "POST" || !shop.HasSession(request))
        return GbkPage(SimplePage("出错了", "<p class=\"error\">请先登录</p>"));
    if (!shop.TokenMatches(request.FormParam("_tb_token_")) || request.FormParam("sid") != shop.editorSid)
        return GbkPage(SimplePage("出错了", "<p class=\"error\">参数错误</p>"));
    shop.editorFeedback = Utf8FromGbk(request.FormParam("comments"));
    shop.offersNewEditor = false;
    return GbkPage(SimplePage("反馈", "<p>感谢您的反馈，已为您切换回旧版。</p>"));
}

// The path of an upgrade address as the shop names it (absolute or relative).
std::string PathOf(const std::string& address) {
    std::string path = address;
    const std::size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        const std::size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    const std::size_t query = path.find('?');
    if (query != std::string::npos) path.erase(query);
    if (path.empty() || path[0] != '/') path.insert(0, "/");
    return path;
}

}  // namespace

void InstallShopDesignPages(Server& server, Shop& shop, const DesignHosts& hosts) {
    // The shop is captured by reference and must outlive the server, while hosts is copied into
    // each route.
    server.Route(hosts.design, kShopDesignPath, [&shop, hosts](const HttpRequest& request) {
        return request.method == "POST" ? Publish(shop, request) : DesignPage(shop, request, hosts);
    }, ChangesWhenPosted);
    server.Route(hosts.design, kModuleEditPath,
                 [&shop, hosts](const HttpRequest& request) { return ModuleEdit(shop, request, hosts); }, ChangesWhenPosted);
    // The upgrade path is computed once, under the lock. Changing upgradeUrl later does not move
    // the route.
    std::string upgradePath;
    {
        std::unique_lock<std::mutex> lock = shop.Lock();
        upgradePath = PathOf(shop.upgradeUrl);
    }
    // Upgrade and SetTheme change the shop even on a GET, and they are registered with
    // ChangesAlways rather than ChangesWhenPosted.
    server.Route(hosts.design, upgradePath,
                 [&shop, hosts](const HttpRequest& request) { return Upgrade(shop, request, hosts); }, ChangesAlways);
    server.Route(hosts.design, kThemePath, [&shop](const HttpRequest& request) { return SetTheme(shop, request); },
                 ChangesAlways);
    // The feedback route sits on the fixed site-admin host, not on a host taken from hosts.
    server.Route(kSiteAdminHost, kFeedbackPath, [&shop](const HttpRequest& request) { return SaveFeedback(shop, request); },
                 ChangesAlways);
}

}  // namespace marketsim
