// Deleting the shop's categories and replacing them with the package's.
#include "publisher/ShopCategories.h"

#include <algorithm>

#include "platform/fs.h"
#include "platform/text.h"
#include "publisher/Endpoints.h"
#include "publisher/TemplatePackage.h"
#include "publisher/TextHelpers.h"
#include "publisher/Upload.h"

namespace {

// After each marker, the first data-id value that follows is taken, even one lying past the next
// marker. The search resumes just after that value's opening quote. A value with no closing quote
// runs to the page's end. Example: cat-sup … data-id="12" adds "12".
void CollectIds(const std::string& page, const char* marker, std::vector<std::string>& ids) {
    static const std::string kDataId = "data-id=\"";
    size_t from = 0;
    for (;;) {
        const size_t entry = page.find(marker, from);
        if (entry == std::string::npos) return;
        const size_t attribute = page.find(kDataId, entry);
        if (attribute == std::string::npos) return;
        const size_t start = attribute + kDataId.size();
        const size_t end = page.find('"', start);
        ids.push_back(page.substr(start, end == std::string::npos ? std::string::npos : end - start));
        from = start;
    }
}

// Every trailing comma is removed. CategoryJson writes a comma after each element and strips the
// last one this way.
void DropTrailingCommas(std::string& json) {
    while (!json.empty() && json.back() == ',') json.pop_back();
}

// Names go into the JSON as UTF-8 already UrlEncoded. CategoryReplacementBody then UrlEncodes the
// whole JSON once more.
std::string EncodedName(const std::string& ansiTitle) { return UrlEncode(plat::text::AnsiToUtf8(ansiTitle)); }

}  // namespace

std::vector<std::string> CategoryIdsOnPage(const std::string& page) {
    std::vector<std::string> ids;
    CollectIds(page, "cat-sup", ids);
    CollectIds(page, "cat-sub", ids);
    return ids;
}

std::string CategoryDeletionBody(std::vector<std::string> ids, const std::string& token) {
    // The sort is byte-wise and the list is read from the back, giving descending order. Stripping
    // the last "-" leaves an empty list for no ids.
    std::sort(ids.begin(), ids.end());
    std::string list;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) list += *id + "-";
    while (!list.empty() && list.back() == '-') list.pop_back();
    // This body saves an empty tree ({"items":[]}) and names the ids to delete in cats-del. Its
    // action is percent-encoded, whereas CategoryReplacementBody sends it raw.
    return "action=%2FShopCategoryAction&event_submit_do_save_category=true&data=%7B%22items%22%3A%5B%5D%7D&cats-del=" +
           list + "&_tb_token_=" + UrlEncode(token);
}

std::string CategoryJson(const std::vector<CCategoryUpload>& categories) {
    std::string json = "{\"items\":[";
    // One counter numbers top-level and sub-categories alike in writing order. Example: two
    // categories with one sub each give no-0, no-1 (sub), no-2, no-3 (sub).
    int number = 0;
    for (const CCategoryUpload& category : categories) {
        json += "{\"catId\":\"no-" + std::to_string(number++) + "\",\"catName\":\"" + EncodedName(category.main.title) +
                "\",\"catImg\":\"" + category.main.address +
                "\",\"isShow\":\"1\",\"type\":\"0\",\"condition\":\"\",\"childs\":[";
        for (const CCategoryPicture& sub : category.subs)
            json += "{\"catId\":\"no-" + std::to_string(number++) + "\",\"catName\":\"" + EncodedName(sub.title) +
                    "\",\"catImg\":\"" + sub.address + "\",\"type\":\"0\",\"condition\":\"\"},";
        // Removes the comma after the last child. With no subs, the text ends in "[" and stays as
        // it is, giving "childs":[].
        DropTrailingCommas(json);
        json += "]},";
    }
    // With no categories, no comma was written, so the result is {"items":[]}.
    DropTrailingCommas(json);
    return json + "]}";
}

std::string CategoryReplacementBody(const std::string& json, const std::string& token) {
    return "action=/ShopCategoryAction&event_submit_do_save_category=true&data=" + UrlEncode(json) +
           "&cats-del=&_tb_token_=" + UrlEncode(token);
}

// The editor page is fetched with the seller administration page as referer. Its ids are collected
// and one deletion is posted. Neither answer is checked.
void CUpLoad::DeleteAllCategories() {
    const std::string categoryHost = app_endpoints::CategoryHost();
    const std::string editorPage = "http://" + categoryHost + "/shop_category.htm";
    const std::string sellerAdmin = "http://" + app_endpoints::SellerAdminHost() + "/seller_admin.htm?";
    m_http.SetHeaders(sellerAdmin.c_str(), nullptr, nullptr);
    std::string page;
    m_http.Request("GET", editorPage.c_str(), nullptr, page, true);

    // The token is the decoded one stored by LoadDesignPage, so it must be loaded first.
    // CategoryDeletionBody UrlEncodes it.
    const std::string body = CategoryDeletionBody(CategoryIdsOnPage(page), m_strToken);
    m_http.SetHeaders(editorPage.c_str(), "application/x-www-form-urlencoded", "XMLHttpRequest");
    std::string answer;
    m_http.Request("POST", ("http://" + categoryHost + kCategorySavePath).c_str(), body.c_str(), answer, true);
}

// Only subfolders of class/ count, in byte order of their names. That order fixes the categories'
// order and ids in the JSON. A folder without a main picture is left out. The tree is saved in one
// post, and success is logged whatever the answer says.
void CUpLoad::UploadCategories(const std::string& templateFolder) {
    const std::string classFolder = plat::fs::Join(templateFolder, "class");
    std::vector<plat::fs::Entry> folders;
    plat::fs::ListFolder(classFolder, folders);  // none: the shop is left without categories
    folders.erase(std::remove_if(folders.begin(), folders.end(), [](const plat::fs::Entry& e) { return !e.isFolder; }),
                  folders.end());
    std::sort(folders.begin(), folders.end(),
              [](const plat::fs::Entry& a, const plat::fs::Entry& b) { return a.name < b.name; });

    std::vector<CCategoryUpload> categories;
    for (const plat::fs::Entry& folder : folders) {
        CCategoryUpload category;
        if (UploadCategoryFolder(plat::fs::Join(classFolder, folder.name), category))
            categories.push_back(std::move(category));
    }

    const std::string categoryHost = app_endpoints::CategoryHost();
    const std::string editorPage = "http://" + categoryHost + "/shop_category.htm";
    m_http.SetHeaders(editorPage.c_str(), "application/x-www-form-urlencoded", "XMLHttpRequest");
    std::string answer;
    m_http.Request("POST", ("http://" + categoryHost + kCategorySavePath).c_str(),
                   CategoryReplacementBody(CategoryJson(categories), m_strToken).c_str(), answer, true);
    Log("上传分类成功");

    Log("正在为宝贝归类...");
    // Without a library the result is -1. Any result of 0 or less is logged as a failure.
    const int sorted = m_pLibrary ? m_pLibrary->CategorizeItems() : -1;
    Log(sorted > 0 ? "完成宝贝归类,分类需要10分钟左右才能生效。" : "宝贝归类失败。");
}

// A picture whose title contains "-" is a sub-category, as in "1-red.jpg". Any other picture is
// the main one, and only the first main picture is accepted; later ones are logged and skipped.
// Subs are uploaded after the main picture, in listing order. The pointers stay valid because
// entries is not changed after the loop.
bool CUpLoad::UploadCategoryFolder(const std::string& folderPath, CCategoryUpload& category) {
    std::vector<plat::fs::Entry> entries;
    plat::fs::ListFolder(folderPath, entries);
    bool hasMain = false;
    std::vector<const plat::fs::Entry*> subs;
    for (const plat::fs::Entry& entry : entries) {
        if (entry.isFolder || !IsPictureFile(entry.name)) continue;
        const std::string title = FileTitle(entry.name);
        if (!title.empty() && title.find('-') != std::string::npos) {
            subs.push_back(&entry);
            continue;
        }
        const std::string path = plat::fs::Join(folderPath, entry.name);
        if (hasMain) {
            Log("发现分类错误." + path);
            continue;
        }
        hasMain = true;
        Log("正在上传 " + entry.name);
        category.main.title = title;
        // The upload's result is not checked, so a failed upload leaves the address empty. The
        // picture is named with kClassPrefix in front of the file name.
        UploadPicture(path, kClassPrefix + entry.name, category.main.address);
    }
    if (!hasMain) {
        // Its sub-categories would have no category to hang under.
        Log("发现分类错误." + folderPath);
        return false;
    }
    for (const plat::fs::Entry* sub : subs) {
        Log("正在上传 " + sub->name);
        CCategoryPicture picture;
        picture.title = FileTitle(sub->name);
        UploadPicture(plat::fs::Join(folderPath, sub->name), kClassPrefix + sub->name, picture.address);
        category.subs.push_back(picture);
    }
    return true;
}
