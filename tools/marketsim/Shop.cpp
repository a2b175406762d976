/*
 * Implements the Shop helpers that pages call while they hold the shop's mutex: issuing ids,
 * checking the session, and adding, finding and removing modules, pictures, categories and
 * products. Every id the shop makes itself comes from the one counter behind NewId, so ids of
 * different kinds it creates do not collide. Lookups scan the vectors in order and return pointers
 * into them, so a later insert or erase can leave those pointers stale. RemoveCategory and
 * ClearCategories also clear the affected category ids from the products.
 */
#include "marketsim/Shop.h"

#include <algorithm>

namespace marketsim {

// Returns the counter's current value in decimal and then advances it, so a fresh shop gives
// "100001" first and "100002" next.
std::string Shop::NewId() {
    return std::to_string(nextId++);
}

// Three conditions must all hold: the shop is logged in, the expected value is not empty (so a
// missing cookie's "" can never match), and the request's cookie equals it.
bool Shop::HasSession(const HttpRequest& request) const {
    return loggedIn && !sessionCookieValue.empty() && request.Cookie(sessionCookieName) == sessionCookieValue;
}

ShopModule MakeModule(ShopSection section, const std::string& region, const std::string& prototypeId,
                      const std::string& id, const std::string& content) {
    ShopModule module;
    module.id = id;
    module.prototypeId = prototypeId;
    module.section = section;
    module.region = region;
    module.content = content;
    return module;
}

ShopModule* Shop::FindModule(const std::string& id) {
    for (auto& module : modules)
        if (module.id == id) return &module;
    return nullptr;
}

ShopModule& Shop::AddModule(ShopModule module) {
    return InsertModule(modules.size(), std::move(module));
}

ShopModule& Shop::InsertModule(std::size_t before, ShopModule module) {
    // "0" counts as no id, so new modules named "0" by a layout save each get their own fresh id.
    if (module.id.empty() || module.id == "0") module.id = NewId();
    // The edit address embeds the id, so it is built only after the id is settled; a dataUri the
    // caller already set is kept.
    if (module.dataUri.empty()) module.dataUri = EditAddress(module);
    // Clamping turns any index past the end into an append, which is how AddModule passes
    // modules.size().
    before = std::min(before, modules.size());
    return *modules.insert(modules.begin() + static_cast<std::ptrdiff_t>(before), std::move(module));
}

bool Shop::RemoveModule(const std::string& id) {
    const auto it = std::find_if(modules.begin(), modules.end(), [&](const ShopModule& m) { return m.id == id; });
    if (it == modules.end()) return false;
    modules.erase(it);
    return true;
}

std::vector<ShopModule*> Shop::ModulesIn(ShopSection section, const std::string& region) {
    std::vector<ShopModule*> found;
    for (auto& module : modules)
        if (module.section == section && module.region == region) found.push_back(&module);
    return found;
}

std::string Shop::EditAddress(const ShopModule& module) const {
    // Anything other than Head or Foot gets "inBody"; module 100003 with prototype "3" in the body
    // of page 21470116 gives
    // "/common/edit_module.htm?pageId=21470116&moduleId=100003&p=3&inBody=true".
    const char* where = module.section == ShopSection::Head ? "inHead" : module.section == ShopSection::Foot ? "inFoot" : "inBody";
    return "/common/edit_module.htm?pageId=" + pageId + "&moduleId=" + module.id + "&p=" + module.prototypeId + "&" +
           where + "=true";
}

ShopPicture* Shop::FindPicture(const std::string& id) {
    for (auto& picture : pictures)
        if (picture.id == id) return &picture;
    return nullptr;
}

ShopPicture& Shop::AddPicture(const std::string& name, std::string bytes) {
    ShopPicture picture;
    picture.id = NewId();
    picture.name = name;
    // The extension is taken from the last dot onward, dot included: "banner.png" with id 100004
    // gives the prefix plus "100004.png", and a name without a dot gets ".jpg".
    const std::size_t dot = name.rfind('.');
    picture.url = pictureUrlPrefix + picture.id + (dot == std::string::npos ? std::string(".jpg") : name.substr(dot));
    picture.bytes = std::move(bytes);
    pictures.push_back(std::move(picture));
    return pictures.back();
}

bool Shop::RemovePicture(const std::string& id) {
    const auto it = std::find_if(pictures.begin(), pictures.end(), [&](const ShopPicture& p) { return p.id == id; });
    if (it == pictures.end()) return false;
    pictures.erase(it);
    return true;
}

std::vector<ShopPicture*> Shop::PicturesMatching(const std::string& query) {
    std::vector<ShopPicture*> found;
    // An empty query matches every picture, because find("") returns 0.
    for (auto& picture : pictures)
        if (picture.name.find(query) != std::string::npos) found.push_back(&picture);
    return found;
}

ShopCategory* Shop::FindCategory(const std::string& id) {
    for (auto& category : categories)
        if (category.id == id) return &category;
    return nullptr;
}

ShopCategory& Shop::AddCategory(const std::string& name, const std::string& parentId, const std::string& pictureUrl) {
    categories.push_back({NewId(), name, parentId, pictureUrl});
    return categories.back();
}

bool Shop::RemoveCategory(const std::string& id) {
    // An unknown id returns false before anything is changed.
    if (!FindCategory(id)) return false;
    std::vector<std::string> removed{id};
    // Only direct children are gathered, one level below the removed category.
    for (const auto& category : categories)
        if (category.parentId == id) removed.push_back(category.id);
    const auto isRemoved = [&](const std::string& candidate) {
        return std::find(removed.begin(), removed.end(), candidate) != removed.end();
    };
    // Erase-remove keeps the remaining categories in their display order.
    categories.erase(std::remove_if(categories.begin(), categories.end(),
                                    [&](const ShopCategory& c) { return isRemoved(c.id); }),
                     categories.end());
    // Takes every removed id off each product so no product keeps a category that no longer
    // exists.
    for (auto& product : products)
        product.categoryIds.erase(std::remove_if(product.categoryIds.begin(), product.categoryIds.end(), isRemoved),
                                  product.categoryIds.end());
    return true;
}

void Shop::ClearCategories() {
    categories.clear();
    // Products lose all their assignments too, keeping the same rule as RemoveCategory.
    for (auto& product : products) product.categoryIds.clear();
}

ShopProduct* Shop::FindProduct(const std::string& id) {
    for (auto& product : products)
        if (product.id == id) return &product;
    return nullptr;
}

ShopProduct& Shop::AddProduct(const std::string& id, const std::string& title) {
    // An empty id draws a new one from NewId; a given id is used as it is, with no check for a
    // duplicate.
    products.push_back({id.empty() ? NewId() : id, title, {}});
    return products.back();
}

bool Shop::AssignCategory(const std::string& productId, const std::string& categoryId) {
    ShopProduct* product = FindProduct(productId);
    if (!product || !FindCategory(categoryId)) return false;
    // Membership is checked first, so assigning twice leaves one entry and still returns true.
    if (std::find(product->categoryIds.begin(), product->categoryIds.end(), categoryId) == product->categoryIds.end())
        product->categoryIds.push_back(categoryId);
    return true;
}

}  // namespace marketsim
