// The category editor page and its save action.
#include "marketsim/ShopCategoryPages.h"

#include <string>
#include <vector>

#include "marketsim/FormDecoding.h"
#include "marketsim/JsonText.h"
#include "marketsim/PageText.h"

namespace marketsim {
namespace {


// Every answer of these pages is converted from UTF-8 to GBK, matching Text's default GBK content
// type.
HttpResponse Page(const std::string& utf8) { return HttpResponse::Text(Gbk(utf8)); }

HttpResponse JsonAnswer(bool success, const std::string& messageUtf8) {
    // The message is inserted as it is, without JSON escaping; the callers pass fixed texts.
    return Page(std::string("{\"success\":") + (success ? "true" : "false") + ",\"message\":\"" + messageUtf8 + "\"}");
}

void AppendEntry(const ShopCategory& category, const char* kind, std::string& html) {
    // Names and picture addresses are HTML-escaped, but the id is not.
    html += std::string("<li class=\"") + kind + "\" data-id=\"" + category.id + "\">"
            "<img class=\"cat-img\" src=\"" + HtmlEscape(category.pictureUrl) + "\">"
            "<span class=\"cat-name\">" + HtmlEscape(category.name) + "</span></li>\n";
}

HttpResponse EditorPage(Shop& shop, const HttpRequest& request, const CategoryPageHosts& hosts) {
    auto lock = shop.Lock();
    // Without a session the page redirects to the login host, passing this page's address
    // percent-encoded as redirect_url.
    if (!shop.HasSession(request))
        return HttpResponse::Redirect("http://" + hosts.login + "/member/login.jhtml?redirect_url=http%3A%2F%2F" +
                                      hosts.category + "%2Fshop_category.htm");
    std::string html =
        "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
        "<title>宝贝分类管理</title></head>\n<body>\n"
        "<ul class=\"tabs\"><li class=\"selected\"><a href=\"/shop_category.htm\">分类管理</a></li>"
        "<li><a href=\"" + std::string(kProductListPath) + "\">宝贝归类</a></li></ul>\n"
        "<input type=\"hidden\" name=\"_tb_token_\" value=\"" + shop.formToken + "\">\n"
        "<ul id=\"J_CatList\" class=\"cat-list\">\n";
    // Each top-level category is followed by its own children, so the output order depends on the
    // parents rather than on the vector alone; a category whose parent is not top-level never
    // appears.
    for (const ShopCategory& top : shop.categories) {
        if (!top.parentId.empty()) continue;
        AppendEntry(top, "cat-sup", html);
        for (const ShopCategory& sub : shop.categories)
            if (sub.parentId == top.id) AppendEntry(sub, "cat-sub", html);
    }
    html += "</ul>\n</body>\n</html>\n";
    return Page(html);
}

// One category as the save request describes it, checked in full before any change is made, with
// at most one level of children.
struct SaveItem {
    std::string id;          // "" for a new category
    std::string name;        // UTF-8
    std::string pictureUrl;
    std::vector<SaveItem> children;
};

// An empty string does not count as digits, so an empty piece in cats-del is rejected.
bool IsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// One category object of the data; `depth` 0 for a category, 1 for a sub-category.
bool ReadItem(const JsonValue& value, int depth, const Shop& shop, SaveItem& item, std::string& reason) {
    if (value.kind != JsonValue::Kind::Object) {
        reason = "数据格式错误";
        return false;
    }
    const std::string catId = value.MemberText("catId");
    // A catId starting with "no-" marks a category the page has just created. Any other value must
    // name an existing category, so an empty catId fails with "分类不存在".
    if (catId.rfind("no-", 0) != 0) {
        const ShopCategory* existing = nullptr;
        for (const ShopCategory& category : shop.categories)
            if (category.id == catId) existing = &category;
        if (!existing) {
            reason = "分类不存在";
            return false;
        }
        item.id = catId;
    }
    // Names arrive percent-encoded inside the JSON text.
    item.name = FormDecode(value.MemberText("catName"));
    item.pictureUrl = value.MemberText("catImg");
    if (item.name.empty()) {
        reason = "分类名称不能为空";
        return false;
    }
    // A missing "childs" is accepted. When it is present on a sub-category, or is not an array, it
    // is a format error, so nesting stops at two levels.
    const JsonValue* children = value.Member("childs");
    if (!children) return true;
    if (depth > 0 || children->kind != JsonValue::Kind::Array) {
        reason = "数据格式错误";
        return false;
    }
    for (const JsonValue& child : children->items) {
        SaveItem sub;
        if (!ReadItem(child, depth + 1, shop, sub, reason)) return false;
        item.children.push_back(std::move(sub));
    }
    return true;
}

void ApplyItem(Shop& shop, const SaveItem& item, const std::string& parentId) {
    std::string id = item.id;
    // An id that the same request deleted is no longer found, so that item is added again with a
    // fresh id.
    ShopCategory* category = id.empty() ? nullptr : shop.FindCategory(id);
    // An existing category keeps its parent; only its name and picture change.
    if (category) {
        category->name = item.name;
        category->pictureUrl = item.pictureUrl;
    } else {
        id = shop.AddCategory(item.name, parentId, item.pictureUrl).id;
    }
    // Children are applied with the resulting id, so new children attach to a parent that was just
    // created.
    for (const SaveItem& child : item.children) ApplyItem(shop, child, id);
}

HttpResponse SaveCategories(Shop& shop, const HttpRequest& request) {
    auto lock = shop.Lock();
    // A non-POST request and a missing session both get the login message.
    if (request.method != "POST" || !shop.HasSession(request)) return JsonAnswer(false, "请先登录");
    if (!shop.TokenMatches(request.FormParam("_tb_token_"))) return JsonAnswer(false, "页面已过期，请刷新后重试");
    if (request.QueryParam("event_submit_do_save_category") != "true" ||
        request.FormParam("event_submit_do_save_category") != "true" || request.FormParam("action") != "/ShopCategoryAction")
        return JsonAnswer(false, "未知操作");

    std::vector<std::string> deleted;
    const std::string deletions = request.FormParam("cats-del");
    std::size_t start = 0;
    // cats-del holds ids joined by '-': "100005-100007" yields 100005 and then 100007. A trailing
    // '-' just ends the loop; a doubled one makes an empty piece that fails IsDigits. An empty
    // field deletes nothing.
    while (start < deletions.size()) {
        std::size_t end = deletions.find('-', start);
        if (end == std::string::npos) end = deletions.size();
        const std::string id = deletions.substr(start, end - start);
        if (!IsDigits(id) || !shop.FindCategory(id)) return JsonAnswer(false, "分类不存在");
        deleted.push_back(id);
        start = end + 1;
    }

    JsonValue data;
    if (!ParseJson(request.FormParam("data"), data)) return JsonAnswer(false, "数据格式错误");
    const JsonValue* items = data.Member("items");
    if (!items || items->kind != JsonValue::Kind::Array) return JsonAnswer(false, "数据格式错误");
    std::vector<SaveItem> saved;
    std::string reason;
    // Every item is read and checked before anything changes, so one bad item leaves the shop
    // untouched.
    for (const JsonValue& value : items->items) {
        SaveItem item;
        if (!ReadItem(value, 0, shop, item, reason)) return JsonAnswer(false, reason);
        saved.push_back(std::move(item));
    }

    for (const std::string& id : deleted) shop.RemoveCategory(id);  // a sub of a deleted one is gone already
    // Top-level items are applied with an empty parent id, which makes any new ones top-level
    // categories.
    for (const SaveItem& item : saved) ApplyItem(shop, item, "");
    return JsonAnswer(true, "操作成功");
}

}  // namespace

// Both routes live on the category host, and only the save route is marked as changing the shop,
// for every request it answers. The shop is captured by reference, so it must outlive the server's
// routes; hosts is captured by copy.
void InstallShopCategoryPages(Server& server, Shop& shop, const CategoryPageHosts& hosts) {
    server.Route(hosts.category, kCategoryEditorPath,
                 [&shop, hosts](const HttpRequest& request) { return EditorPage(shop, request, hosts); });
    server.Route(hosts.category, kCategorySavePath,
                 [&shop](const HttpRequest& request) { return SaveCategories(shop, request); }, ChangesAlways);
}

}  // namespace marketsim
