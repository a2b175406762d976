// Shop categories: the ids on the category editor page, the deletion of all of them, and the
// category tree of a package's class/ folder as the editor's JSON data.
#pragma once
#include <string>
#include <vector>

// Path and query of the category editor's save action on the category host.
inline constexpr char kCategorySavePath[] =
    "/shopCategory.htm?action=%2FShopCategoryAction&event_submit_do_save_category=true&_input_charset=utf-8";

// Ids of the page's categories: every top-level one ("cat-sup" then the next data-id="...") in page
// order, then every sub-category ("cat-sub") in page order.
std::vector<std::string> CategoryIdsOnPage(const std::string& page);

// The save body that deletes the categories with these ids: they are sorted as byte strings and
// listed in descending order, joined by "-" (ids 12, 3, 45 give 45-3-12).
std::string CategoryDeletionBody(std::vector<std::string> ids, const std::string& token);

// One category of the package, with the addresses its pictures got ("" for a failed upload).
struct CCategoryPicture {
    std::string title;    // file title in the ANSI code page: the (sub-)category's name
    std::string address;
};
struct CCategoryUpload {
    CCategoryPicture main;
    std::vector<CCategoryPicture> subs;
};

// {"items":[{"catId":"no-0","catName":..,"catImg":..,"isShow":"1","type":"0","condition":"",
// "childs":[{"catId":"no-1",..},..]},..]} without white space; ids count up in writing order,
// names are UTF-8 and UrlEncoded.
std::string CategoryJson(const std::vector<CCategoryUpload>& categories);

// The save body that replaces the categories with the JSON's.
std::string CategoryReplacementBody(const std::string& json, const std::string& token);
