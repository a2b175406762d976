// Product-list pages and the sub-commands that put products into categories.
#include "marketsim/CategoryPages.h"
#include "marketsim/PageText.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace marketsim {
namespace {

// Wraps UTF-8 text as a text response after converting it with GbkWithCharacterReferences. Every
// answer in this file goes through here, the page as well as the sub-command results.
HttpResponse GbkAnswer(const std::string& utf8) { return HttpResponse::Text(GbkWithCharacterReferences(utf8)); }

// The JSON reply that both sub-commands send. Its message text is the part callers look for,
// "操作成功" on success and "操作失败" otherwise.
std::string Operation(bool succeeded) {
    return succeeded ? "{\"success\":true,\"message\":\"操作成功\"}" : "{\"success\":false,\"message\":\"操作失败\"}";
}

// An empty filter or "-1" matches every product, as the "所有宝贝" option does. "0" matches only
// products with no category. Any other value must be one of the product's ids; for example, ids
// {"7","9"} match "9" but not "0".
bool InCategory(const ShopProduct& product, const std::string& filter) {
    if (filter.empty() || filter == "-1") return true;
    if (filter == "0") return product.categoryIds.empty();
    for (const auto& id : product.categoryIds)
        if (id == filter) return true;
    return false;
}

// Names follow the product's own id order, joined by ", " and HTML-escaped. An id with no matching
// shop category adds nothing, so a product whose ids are all unknown gets an empty cell rather
// than "未分类".
std::string CategoryNamesOf(const Shop& shop, const ShopProduct& product) {
    if (product.categoryIds.empty()) return "未分类";
    std::string names;
    for (const auto& id : product.categoryIds) {
        for (const auto& category : shop.categories) {
            if (category.id != id) continue;
            if (!names.empty()) names += ", ";
            names += HtmlEscape(category.name);
        }
    }
    return names;
}

int PageNumber(const std::string& text) {
    // Only 1 to 6 decimal digits reach std::stoi, so it can neither throw nor overflow. "3" gives
    // 3, while "0", "-2", "" and "1234567" all give page 1.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return 1;
    const int page = std::stoi(text);
    return page < 1 ? 1 : page;
}

HttpResponse AddCategory(const HttpRequest& request, Shop& shop) {
    std::string productId = request.QueryParam("id");
    // A "J_"-prefixed id is accepted as well as a bare one: "J_123" becomes "123".
    if (productId.rfind("J_", 0) == 0) productId.erase(0, 2);
    auto lock = shop.Lock();
    // The token is checked under the same lock as the assignment, so it cannot change between the
    // check and the write.
    if (!shop.TokenMatches(request.QueryParam("_tb_token_"))) return GbkAnswer(Operation(false));
    return GbkAnswer(Operation(shop.AssignCategory(productId, request.QueryParam("cat"))));
}

HttpResponse AddCategoryList(const HttpRequest& request, Shop& shop) {
    if (request.method != "POST") return GbkAnswer(Operation(false));
    auto lock = shop.Lock();
    if (!shop.TokenMatches(request.FormParam("_tb_token_"))) return GbkAnswer(Operation(false));
    const std::string categoryId = request.QueryParam("cat");
    // The category is checked once before the loop, so an unknown category fails without assigning
    // any product.
    if (!shop.FindCategory(categoryId)) return GbkAnswer(Operation(false));
    bool all = true;
    // The call comes before "&& all" so that every listed product is still assigned after an
    // earlier one fails. With the operands swapped, the first failure would skip the rest.
    for (const auto& productId : request.FormParams("productID")) all = shop.AssignCategory(productId, categoryId) && all;
    return GbkAnswer(Operation(all));
}

}  // namespace

std::string ProductListPageHtml(const Shop& shop, int page, const std::string& categoryFilter) {
    std::ostringstream html;
    html << "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
            "<title>宝贝分类管理</title></head>\n<body>\n"
            "<ul class=\"tabs\"><li><a href=\"/shop_category.htm\">分类管理</a></li>"
            "<li class=\"selected\"><a href=\"" << kProductListPath << "\">宝贝归类</a></li></ul>\n"
            "<form id=\"J_Filter\" method=\"get\" action=\"" << kProductListPath << "\">\n"
            "<select name=\"cat\" id=\"J_CatSelect\">\n"
            "<option value=\"-1\">所有宝贝</option>\n<option value=\"0\">未分类宝贝</option>\n";
    for (const auto& category : shop.categories)
        html << "<option value=\"" << category.id << "\">" << HtmlEscape(category.name) << "</option>\n";
    html << "</select>\n<input type=\"hidden\" name=\"_tb_token_\" value=\"" << shop.formToken << "\" />\n</form>\n"
            "<table>\n<thead><tr><th class=\"check\"></th><th>图片</th><th>宝贝名称</th><th>所属分类</th></tr></thead>\n"
            "<tbody class=\"J_ProductList\">\n";

    std::size_t index = 0;
    // This is the zero-based position, among matching products only, of the first row on the page:
    // page 2 gives 40.
    const std::size_t first = static_cast<std::size_t>(page - 1) * kProductsPerListPage;
    for (const auto& product : shop.products) {
        if (!InCategory(product, categoryFilter)) continue;
        // index is incremented before each test. With first = 40, products counted 41 to 80 are
        // written, and the 81st stops the loop. A page past the last writes no rows.
        if (index++ < first) continue;
        if (index > first + kProductsPerListPage) break;
        html << "<tr id=\"J_Row" << product.id << "\">\n"
             << "<td class=\"check\"><input type=\"checkbox\" name=\"productID\" value=\"" << product.id << "\" /></td>\n"
             << "<td class=\"pic\"><img src=\"http://img.marketsim.test/bao/" << product.id << "_sum.jpg\" /></td>\n"
             << "<td class=\"title\"><a href=\"http://item.marketsim.test/item.htm?id=" << product.id
             << "\" target=\"_blank\">" << HtmlEscape(product.title) << "</a></td>\n"
             << "<td class=\"cats\">" << CategoryNamesOf(shop, product) << "</td>\n</tr>\n";
    }
    html << "</tbody>\n</table>\n<div class=\"pagination\">第" << page << "页</div>\n</body>\n</html>\n";
    return html.str();
}

HttpResponse AnswerProductListRequest(const HttpRequest& request, Shop& shop, const CategoryPageHosts& hosts) {
    {
        // This lock is released when the block ends, before dispatch. That matters because
        // AddCategory and AddCategoryList lock the shop's std::mutex themselves, and holding it
        // across those calls would lock it twice on one thread.
        auto lock = shop.Lock();
        if (!shop.HasSession(request))
            return HttpResponse::Redirect("http://" + hosts.login + "/member/login.jhtml?redirect_url=" +
                                          "http%3A%2F%2F" + hosts.category + "%2Fshop_category_product_list_new.htm");
    }
    const std::string command = request.QueryParam("sub_command");
    if (command == "addCategory") return AddCategory(request, shop);
    if (command == "addCategoryList") return AddCategoryList(request, shop);
    // ProductListPageHtml requires its caller to hold the shop's lock.
    auto lock = shop.Lock();
    return GbkAnswer(ProductListPageHtml(shop, PageNumber(request.QueryParam("page")), request.QueryParam("cat")));
}

void InstallCategoryPages(Server& server, Shop& shop, const CategoryPageHosts& hosts) {
    // The shop is captured by reference and the hosts by value. The last predicate is true only
    // for requests carrying a sub_command, which are the ones that can change category
    // assignments.
    server.Route(hosts.category, kProductListPath,
                 [&shop, hosts](const HttpRequest& request) { return AnswerProductListRequest(request, shop, hosts); },
                 [](const HttpRequest& request) { return !request.QueryParam("sub_command").empty(); });
}

void InstallDictionaryDownload(Server& server, const std::string& file) {
    // This route answers on every host. The file is reopened on each request, so a test can
    // create, replace or delete it between requests; while it is missing the answer is a
    // plain-text 404.
    server.Route("*", kDictionaryPath, [file](const HttpRequest&) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            HttpResponse missing = HttpResponse::Text("not found", "text/plain");
            missing.status = 404;
            return missing;
        }
        HttpResponse response =
            HttpResponse::Text(std::string(std::istreambuf_iterator<char>(in), {}), "application/octet-stream");
        // This keeps the stored bytes as they are, even for clients that accept gzip.
        response.gzipWhenAccepted = false;
        return response;
    });
}

}  // namespace marketsim
