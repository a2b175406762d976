// Reading the marketplace pages a backup is made of: the design page's layout and modules, a
// module editor's code, the category page, the product list and the picture listing. Pure text
// scanning of GBK pages; no requests.
#pragma once
#include <string>
#include <vector>

#include "backup/ShopSnapshot.h"

// A module as the design page shows it (a div with id, prototype id and edit address).
struct CPageModule {
    std::string id;
    std::string prototypeId;
    std::string sectionKey;  // "hd", "bd", "ft"
    std::string region;
    std::string editUri;
};

// The layout (save form fields, sections with their modules) and the addressed modules of a
// design page. False when the page has no save form or lacks one of the three sections.
bool ReadDesignLayout(const std::string& page, CPageLayout& layout, std::vector<CPageModule>& modules);

// "{hd:[{id:..,pid:..,main:[{id:..,pid:..},..]}],bd:[..],ft:[..]}": each section's modules in
// runs of equal region name.
std::string LayoutText(const CPageLayout& layout);

// The layout save's body: the form fields (the token replaced by `token`) and the layout text, each
// value UrlEncoded.
std::string LayoutSaveBody(const CPageLayout& layout, const std::string& token);

// The code of a module editor page: the HTML-unescaped text of <textarea name="summary">. False
// when the page has no such textarea.
bool ReadModuleEditorCode(const std::string& page, std::string& code);

// The category tree of the category page: "cat-sup" entries with the "cat-sub" entries after them,
// each with its id, picture address and name. Items are not filled in.
std::vector<CSavedCategory> ReadCategoryTree(const std::string& page);

// Item ids of one product list page, in page order.
std::vector<std::string> ReadProductIds(const std::string& page);

// One picture of a picture listing: id, name and address.
struct CListedPicture {
    std::string id;
    std::string name;
    std::string url;
};
std::vector<CListedPicture> ReadPictureListing(const std::string& page);

// Undoes the HTML escapes of a GBK text: &amp; &lt; &gt; &quot; &#39; &apos; and numeric references
// (written in GBK when the character has a GBK form, left as they are otherwise).
std::string HtmlUnescape(const std::string& text);
