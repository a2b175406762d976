// The category host's product-list pages of the simulated marketplace, where items are sorted into
// the shop's categories: "/shop_category_product_list_new.htm" lists the shop's products 40 to a
// page (product table with the "宝贝名称" header, category selector after "未分类宝贝", the
// "宝贝归类" tab) and takes the sub-commands addCategory (GET, one product) and addCategoryList
// (POST, several products), which answer "操作成功" when every product went into the category.
// Requests without the session cookie are redirected to the login page; a wrong form token is
// refused with "操作失败". Pages are GBK; a character GBK lacks is written as a numeric character
// reference, as browsers submit and pages show it.
//
// Also the vendor's dictionary server: "//upload//kalioDb//cates.db" (with its doubled slashes)
// on any host serves a dictionary file.
#pragma once
#include <cstddef>
#include <string>

#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace marketsim {

struct CategoryPageHosts {
    std::string category = "shop.taobao.com";
    std::string login = "login.taobao.com";
};

inline constexpr char kProductListPath[] = "/shop_category_product_list_new.htm";
inline constexpr char kDictionaryPath[] = "//upload//kalioDb//cates.db";
inline constexpr std::size_t kProductsPerListPage = 40;

// Routes the product-list path on the category host. The shop must outlive the server's use of it.
void InstallCategoryPages(Server& server, Shop& shop, const CategoryPageHosts& hosts = CategoryPageHosts());

// The answer of the product-list path to one request (what the route runs), so that a test can put
// its own route in front and fall back to it.
HttpResponse AnswerProductListRequest(const HttpRequest& request, Shop& shop,
                                      const CategoryPageHosts& hosts = CategoryPageHosts());

// Page `page` (from 1) of the product list as UTF-8 HTML, before the conversion to GBK. A page past
// the last has an empty table. The caller holds the shop's lock.
std::string ProductListPageHtml(const Shop& shop, int page, const std::string& categoryFilter = "-1");

// Serves the file at `file` (read on each request; 404 while it is missing) as the dictionary.
void InstallDictionaryDownload(Server& server, const std::string& file);

}  // namespace marketsim
