// What a backup keeps of a shop: the page layout, the code of the custom content modules, the
// category tree with the items in each category, and the pictures a publish deletes. Texts are in
// the ANSI code page (GBK) as the marketplace pages give them; picture bytes and module code are
// kept byte for byte.
#pragma once
#include <string>
#include <utility>
#include <vector>

// One module of a layout section, as the layout save names it.
struct CLayoutModule {
    std::string id;
    std::string prototypeId;
    std::string region;   // "main", "sub", ...
};

// A section of the design page: "hd", "bd" or "ft", its layout element and its modules in order.
struct CLayoutSection {
    std::string key;
    std::string id;
    std::string prototypeId;
    std::vector<CLayoutModule> modules;
};

struct CPageLayout {
    std::vector<std::pair<std::string, std::string>> formFields;  // the save form's inputs, in order
    std::vector<CLayoutSection> sections;                         // hd, bd, ft
};

// A custom content module of the page body and the code it shows.
struct CModuleCode {
    std::string id;
    std::string region;
    std::string editUri;  // as the page's data-uri gives it
    std::string code;
};

struct CSavedCategory {
    std::string id;
    std::string name;
    std::string pictureUrl;
    std::vector<std::string> itemIds;
    std::vector<CSavedCategory> subs;  // empty for a sub-category
};

struct CSavedPicture {
    std::string id;
    std::string name;    // as uploaded, e.g. "ornamain" + file name
    std::string url;
    std::string prefix;  // the publish's name prefix that selects it
    std::string bytes;
};

struct CShopSnapshot {
    std::string shopId;
    CPageLayout layout;
    std::vector<CModuleCode> modules;
    std::vector<CSavedCategory> categories;
    std::vector<std::string> uncategorisedItemIds;
    std::vector<CSavedPicture> pictures;
};
