// Reading the shop for a backup or a dry run: GET requests and the picture listing only.
#include "backup/ShopReader.h"

#include <set>

#include "publisher/DesignPageFacts.h"
#include "publisher/Endpoints.h"
#include "publisher/Upload.h"
#include "regex/Regex.h"

namespace {

// Listing page of one category's products; ReadItemsIn adds the category id, "title=null" and the
// page number to it.
const char kProductListPath[] = "/shop_category_product_list_new.htm";

// An address up to and including its last "/".
std::string AddressFolder(const std::string& address) {
    const size_t slash = address.rfind('/');
    return slash == std::string::npos ? std::string() : address.substr(0, slash + 1);
}

// The picture addresses the area of a prefix shows: the main or left modules' code, or the
// categories' pictures.
std::vector<std::string> AddressesShownBy(const CShopSnapshot& snapshot, const std::string& prefix) {
    static const CRegex kAddress(R"re((https?://[^"'\s<>()]+))re");
    std::vector<std::string> addresses;
    // The class prefix takes every top-level and sub-category picture address as it stands, empty
    // ones included; the code of the modules is not looked at for it.
    if (prefix == CUpLoad::kClassPrefix) {
        for (const CSavedCategory& category : snapshot.categories) {
            addresses.push_back(category.pictureUrl);
            for (const CSavedCategory& sub : category.subs) addresses.push_back(sub.pictureUrl);
        }
        return addresses;
    }
    // The left prefix searches modules of region "sub"; every other prefix searches region "main".
    // Only the modules already in the snapshot are searched, so the snapshot's modules and
    // categories must be read before the pictures.
    const std::string region = prefix == CUpLoad::kLeftPrefix ? "sub" : "main";
    for (const CModuleCode& module : snapshot.modules)
        if (module.region == region)
            for (const CRegexMatch& match : kAddress.AllMatches(module.code))
                addresses.push_back(match.Group(module.code, 1));
    return addresses;
}

}  // namespace

// Built on the first call and shared afterwards; ReadPictures and the restore's deletion both walk
// it in this order.
const std::vector<std::string>& PublishPicturePrefixes() {
    static const std::vector<std::string> kPrefixes{CUpLoad::kMainPrefix, CUpLoad::kLeftPrefix, CUpLoad::kClassPrefix};
    return kPrefixes;
}

bool CShopReader::Get(const std::string& url, const char* referer, std::string& answer) {
    // Cleared first so that a failed request leaves no stale text. A request that succeeds with an
    // empty body still counts as a failure.
    answer.clear();
    m_upload.Http().SetHeaders(referer, nullptr, nullptr);
    return m_upload.Http().Request("GET", url.c_str(), nullptr, answer, true) && !answer.empty();
}

bool CShopReader::LoadFacts(std::string& error) {
    // The facts count only when the design page loads and gives a shop id; an empty id is treated
    // like being logged out.
    if (m_upload.LoadDesignPage(false) && !m_upload.m_strShopId.empty()) return true;
    error = "请先登录";
    return false;
}

bool CShopReader::ReadDesign(CPageLayout& layout, std::vector<CPageModule>& modules, std::string& error) {
    // The publisher's layout link is used when it was found; otherwise the fixed design page on
    // the design host is used.
    const std::string address = m_upload.m_strLayoutUrl.empty()
                                    ? "http://" + app_endpoints::DesignHost() + "/shop/design.htm"
                                    : m_upload.m_strLayoutUrl;
    std::string page;
    // Both the fetch and the parse must succeed; either failure gives the same error.
    if (Get(address, nullptr, page) && ReadDesignLayout(page, layout, modules)) return true;
    error = "读取店铺布局失败";
    return false;
}

bool CShopReader::ReadModuleCode(const CPageModule& module, std::string& code, std::string& error) {
    std::string page;
    // The module's edit address is resolved against the design host before it is fetched.
    if (Get(AddressOnHost(app_endpoints::DesignHost(), module.editUri), nullptr, page) &&
        ReadModuleEditorCode(page, code))
        return true;
    error = "读取模块代码失败: " + module.id;
    return false;
}

bool CShopReader::ReadCategoryTree(std::vector<CSavedCategory>& tree, std::string& error) {
    const std::string sellerAdmin = "http://" + app_endpoints::SellerAdminHost() + "/seller_admin.htm?";
    std::string page;
    // A page without the category list is a login or error page, not a shop without categories.
    if (Get("http://" + app_endpoints::CategoryHost() + "/shop_category.htm", sellerAdmin.c_str(), page) &&
        page.find("_tb_token_") != std::string::npos) {
        // The "::" selects the page parser from ShopPages. Without it the name would resolve to
        // this member, which takes other arguments.
        tree = ::ReadCategoryTree(page);
        return true;
    }
    error = "读取分类失败";
    return false;
}

bool CShopReader::ReadItemsIn(const std::string& categoryId, std::vector<std::string>& itemIds, std::string& error) {
    const std::string categoryHost = app_endpoints::CategoryHost();
    const std::string referer = "http://" + categoryHost + "/shop_category.htm";
    // Ids are kept across pages, so an item a later page repeats is stored only once.
    std::set<std::string> seen;
    for (int page = 1; page <= kMaxProductPages; ++page) {
        std::string answer;
        const std::string url = "http://" + categoryHost + kProductListPath + "?cat=" + categoryId +
                                "&title=null&page=" + std::to_string(page);
        // A page without the marker text fails the whole category. Ids gathered from earlier pages
        // stay in itemIds.
        if (!Get(url, referer.c_str(), answer) || answer.find("宝贝归类") == std::string::npos) {
            error = "读取分类宝贝失败: " + categoryId;
            return false;
        }
        bool anyNew = false;
        for (const std::string& id : ReadProductIds(answer))
            if (seen.insert(id).second) {
                itemIds.push_back(id);
                anyNew = true;
            }
        // If page 1 gives a,b, page 2 gives c and page 3 gives c again or nothing, the loop stops
        // at page 3 with a,b,c.
        if (!anyNew) return true;  // past the last page
    }
    // After kMaxProductPages pages the ids gathered so far are returned as a success.
    return true;
}

bool CShopReader::ListPictures(const std::string& prefix, std::vector<CListedPicture>& pictures, std::string& error) {
    const std::string referer = "http://" + app_endpoints::PictureHost() + "/picture/pic/home.htm";
    // The publisher's own listing (DeletePictures): token and query as they are.
    const std::string body = "_tb_token_=" + m_upload.m_strToken +
                             "&batch=false&disType=1&order=0&cat_id=-1&query=" + prefix + "&query_type=1&cat_expand=";
    m_upload.Http().SetHeaders(referer.c_str(), "application/x-www-form-urlencoded", nullptr);
    std::string answer;
    // The listing is posted to the address also used as the referer. An empty answer is a failure.
    if (!m_upload.Http().Request("POST", referer.c_str(), body.c_str(), answer, true) || answer.empty()) {
        error = "读取图片空间失败";
        return false;
    }
    // The parsed listing replaces whatever `pictures` held before.
    pictures = ReadPictureListing(answer);
    return true;
}

bool CShopReader::FetchPicture(const CListedPicture& picture, std::string& bytes, std::string& error) {
    if (Get(picture.url, nullptr, bytes)) return true;
    error = "读取图片失败: " + picture.name;
    return false;
}

bool CShopReader::ReadItemsOfTree(std::vector<CSavedCategory>& tree, std::string& error) {
    for (CSavedCategory& category : tree) {
        // Depth first: a category's own items are read before its sub-categories. The first
        // failure stops the walk, with its reason in `error`.
        if (!ReadItemsIn(category.id, category.itemIds, error)) return false;
        if (!ReadItemsOfTree(category.subs, error)) return false;
    }
    return true;
}

bool CShopReader::ReadPictures(CShopSnapshot& snapshot, std::string& error) {
    // Because `taken` is keyed by picture id, a picture listed under two prefixes is saved once,
    // under the first prefix in PublishPicturePrefixes order.
    std::set<std::string> taken;  // a name holding two prefixes is listed twice
    for (const std::string& prefix : PublishPicturePrefixes()) {
        std::vector<CListedPicture> listed;
        if (!ListPictures(prefix, listed, error)) return false;
        for (const CListedPicture& picture : listed) {
            if (!taken.insert(picture.id).second) continue;
            // The bytes start empty and FetchPicture fills them. Any fetch failure aborts the
            // whole backup.
            CSavedPicture saved{picture.id, picture.name, picture.url, prefix, std::string()};
            if (!FetchPicture(picture, saved.bytes, error)) return false;
            snapshot.pictures.push_back(std::move(saved));
        }
        // A listing with kPicturesPerListing or more entries, 20 for example, also triggers the
        // search for pictures the shop shows but the listing may have left out.
        if (listed.size() >= kPicturesPerListing && !AddUnlistedPictures(listed, prefix, snapshot, error)) return false;
    }
    return true;
}

bool CShopReader::AddUnlistedPictures(const std::vector<CListedPicture>& listed, const std::string& prefix,
                                      CShopSnapshot& snapshot, std::string& error) {
    // A full listing may have left pictures out. Those the shop shows are what a restore needs: an
    // address in the code or the categories that lies beside a listed picture is kept too, named by
    // the prefix and its file name.
    std::set<std::string> folders, known;
    // Only folders of this prefix's listing qualify. The known set covers the pictures already
    // saved under every prefix so far.
    for (const CListedPicture& picture : listed) folders.insert(AddressFolder(picture.url));
    for (const CSavedPicture& picture : snapshot.pictures) known.insert(picture.url);
    for (const std::string& address : AddressesShownBy(snapshot, prefix)) {
        if (known.count(address) || !folders.count(AddressFolder(address))) continue;
        known.insert(address);
        const std::string fileName = address.substr(AddressFolder(address).size());
        // The picture has no id, and its name is the prefix followed by the text after the last
        // slash, e.g. prefix + "y.jpg".
        CListedPicture unlisted{std::string(), prefix + fileName, address};
        CSavedPicture saved{std::string(), unlisted.name, address, prefix, std::string()};
        if (!FetchPicture(unlisted, saved.bytes, error)) return false;
        snapshot.pictures.push_back(std::move(saved));
    }
    return true;
}

bool CShopReader::ReadShop(CShopSnapshot& snapshot, std::string& error) {
    if (!LoadFacts(error)) return false;
    snapshot.shopId = m_upload.m_strShopId;
    std::vector<CPageModule> modules;
    // The module list follows the design page order. RestoreModules depends on that order to pair
    // each region's n-th custom module.
    if (!ReadDesign(snapshot.layout, modules, error)) return false;
    for (const CPageModule& module : modules) {
        // The publish rewrites the custom content modules of the page body.
        if (module.sectionKey != "bd" || module.prototypeId != "3") continue;
        CModuleCode saved{module.id, module.region, module.editUri, std::string()};
        if (!ReadModuleCode(module, saved.code, error)) return false;
        snapshot.modules.push_back(std::move(saved));
    }
    // Order: the category tree, then each category's items, then the items in no category (id
    // "0"). Pictures come last because the search for unlisted ones reads the saved modules and
    // categories.
    if (!ReadCategoryTree(snapshot.categories, error) || !ReadItemsOfTree(snapshot.categories, error) ||
        !ReadItemsIn("0", snapshot.uncategorisedItemIds, error))
        return false;
    return ReadPictures(snapshot, error);
}
