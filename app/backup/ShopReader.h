// Reads what a publish would change in the logged-in shop, through the publisher's client and the
// design page facts it holds, without any request that changes the shop: the design page's layout
// and modules, the code of the body's custom modules, the category tree with its items, and the
// pictures of the publish's name prefixes with their bytes. Each thing is read once.
#pragma once
#include <string>
#include <vector>

#include "backup/ShopPages.h"
#include "backup/ShopSnapshot.h"

class CUpLoad;

class CShopReader {
public:
    // Pages of a product list read at most, against a list that never ends.
    static constexpr int kMaxProductPages = 1000;
    // Pictures one listing answer shows at most; a listing that full may have left some out.
    static constexpr size_t kPicturesPerListing = 20;

    explicit CShopReader(CUpLoad& upload) : m_upload(upload) {}

    // The design page facts (read once per run, as the publisher does); false when not logged in.
    bool LoadFacts(std::string& error);
    // The page with the layout (the layout link's address, else the design page).
    bool ReadDesign(CPageLayout& layout, std::vector<CPageModule>& modules, std::string& error);
    bool ReadModuleCode(const CPageModule& module, std::string& code, std::string& error);
    bool ReadCategoryTree(std::vector<CSavedCategory>& tree, std::string& error);
    // Ids of the items in a category ("0": in none), all pages.
    bool ReadItemsIn(const std::string& categoryId, std::vector<std::string>& itemIds, std::string& error);
    bool ListPictures(const std::string& prefix, std::vector<CListedPicture>& pictures, std::string& error);
    bool FetchPicture(const CListedPicture& picture, std::string& bytes, std::string& error);

    // All of the above into a snapshot of the shop.
    bool ReadShop(CShopSnapshot& snapshot, std::string& error);

private:
    bool Get(const std::string& url, const char* referer, std::string& answer);
    bool ReadItemsOfTree(std::vector<CSavedCategory>& tree, std::string& error);
    bool ReadPictures(CShopSnapshot& snapshot, std::string& error);
    bool AddUnlistedPictures(const std::vector<CListedPicture>& listed, const std::string& prefix,
                             CShopSnapshot& snapshot, std::string& error);

    CUpLoad& m_upload;
};

// The picture name prefixes a publish deletes by, in the order a backup keeps them.
const std::vector<std::string>& PublishPicturePrefixes();
