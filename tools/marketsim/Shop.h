// The state of one seller's shop as the simulated marketplace keeps it: the login session, the
// form token, the design page with its modules and layout, the picture space, the categories, the
// products, the theme and whether the design is published. The pages (handlers) read and change it;
// a test or the demo program sets it up and looks at it afterwards.
//
// Texts are UTF-8 (names, titles, module contents); pages convert them to GBK when they write them
// (PageText.h) and convert what clients post in GBK back.
//
// Threads: handlers run on several connection threads at once. Hold `mutex` (Lock()) around every
// read or change; the helpers below do not lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "marketsim/Server.h"

namespace marketsim {

// Where a module sits on the design page: the page has a head, a body and a foot section, and each
// section's layout holds regions ("main" and, in the body, "sub" for the left custom area).
enum class ShopSection { Head, Body, Foot };

struct ShopModule {
    std::string id;              // decimal digits
    std::string prototypeId;     // "2" shop sign, "3" custom content area, "6", ...
    ShopSection section = ShopSection::Body;
    std::string region = "main"; // "main" or "sub"
    std::string dataUri;         // edit address on the design host, as the page's data-uri shows it
    std::string content;         // HTML of a custom content area; "" = no content yet
};

// A module ready for Shop::AddModule or InsertModule; an empty id gets a new one when added.
ShopModule MakeModule(ShopSection section, const std::string& region, const std::string& prototypeId,
                      const std::string& id = std::string(), const std::string& content = std::string());

// The layout element of one section (its id and prototype id on the design page).
struct ShopLayoutSection {
    std::string id;
    std::string prototypeId;
};

struct ShopPicture {
    std::string id;              // decimal digits
    std::string name;            // as uploaded ("photoName"), UTF-8
    std::string url;             // the address the upload answer gives
    std::string bytes;           // the file as uploaded
};

// The banner of the shop sign module, as its editor last saved it.
struct ShopSign {
    std::string fileName;        // as the form sent it (bytes)
    std::string contentType;
    std::string bytes;
    std::string height;
    bool enabled = false;
};

struct ShopCategory {
    std::string id;              // decimal digits
    std::string name;            // UTF-8
    std::string parentId;        // "" for a top-level category
    std::string pictureUrl;
};

struct ShopProduct {
    std::string id;              // decimal digits
    std::string title;           // UTF-8
    std::vector<std::string> categoryIds;
};

struct Shop {
    // Session: the login pages set the cookie `sessionCookieName`=`sessionCookieValue` and mark
    // the shop logged in; pages refuse requests without that cookie while logged out or with
    // another value.
    std::string sessionCookieName = "cookie2";
    std::string sessionCookieValue = "5f3a9c0e7b2d4186a1c9e0f2b7d35a61";
    bool loggedIn = false;
    // The seller's browser remembers the login: the login page logs in at once, as after "remember
    // me", so a login window reaches the account page without anyone typing.
    bool rememberedLogin = false;
    // "name=value" of the session cookie, as a client sends it.
    std::string SessionCookie() const { return sessionCookieName + "=" + sessionCookieValue; }
    // The form token (`_tb_token_`) that design pages carry and every form post must send back.
    std::string formToken = "e8b3f1a05c7d2";

    std::string shopId = "57301428";
    int edition = 1;             // 1 standard edition, 0 support edition
    std::string pageId = "21470116";  // the design page's id, as in the modules' edit addresses

    // Design page: the layout elements of the three sections and the modules in layout order.
    ShopLayoutSection headLayout{"30011", "1"};
    ShopLayoutSection bodyLayout{"30012", "3"};
    ShopLayoutSection footLayout{"30013", "5"};
    std::vector<ShopModule> modules;

    std::vector<ShopPicture> pictures;
    // Prefix of picture addresses: the address is this prefix + picture id + the name's extension.
    std::string pictureUrlPrefix = "http://img.marketsim.test/imgextra/i1/57301428/";
    // When not empty, the picture host refuses every upload with this reason ("<msg>" answer).
    std::string pictureUploadRefusal;

    std::vector<ShopCategory> categories;  // in display order; sub-categories after their parent
    std::vector<ShopProduct> products;

    ShopSign shopSign;           // empty until the shop sign editor saved one

    // The program's design page ("/shop/design.htm") shows the new editor while this is set; the
    // new editor offers "回到旧版" (back to the old version), and the site-admin feedback form
    // posted with `editorSid` switches the shop back.
    bool offersNewEditor = false;
    std::string editorSid = "d41c7e05";
    std::string editorFeedback;  // comments of the last feedback form, UTF-8
    // While set, custom module saves are refused with the offer to upgrade the shop ("升级到旺铺");
    // the answer names `upgradeUrl`, and requesting the upgrade page clears the flag.
    bool requiresUpgrade = false;
    std::string upgradeUrl = "/shop/upgrade_wangpu.htm";

    // Picture space: how many pictures one listing answer shows; with `keepsDeletedPictures` the
    // picture space answers deletions with success but keeps the pictures (a stuck picture space).
    std::size_t picturesPerListing = 20;
    bool keepsDeletedPictures = false;

    std::string themeId;         // "" until a theme is set
    bool published = false;      // the design has been published since its last change

    // Next id for anything the shop creates (modules, pictures, categories); ids are unique
    // across kinds so a test can tell them apart.
    uint64_t nextId = 100001;

    mutable std::mutex mutex;
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(mutex); }

    std::string NewId();

    // True when the request carries the session cookie and the shop is logged in.
    bool HasSession(const HttpRequest& request) const;
    bool TokenMatches(const std::string& token) const { return !formToken.empty() && token == formToken; }

    // Pointers and references returned below stay valid only until the next add or remove.
    //
    // Modules. AddModule gives a module without id (or with "0", as a layout save names new
    // modules) a new id, and an empty edit address the usual one for its section; it is appended
    // to the layout order, or inserted before `before` (an index into `modules`).
    ShopModule* FindModule(const std::string& id);
    ShopModule& AddModule(ShopModule module);
    ShopModule& InsertModule(std::size_t before, ShopModule module);
    bool RemoveModule(const std::string& id);
    // The modules of one section and region, in layout order.
    std::vector<ShopModule*> ModulesIn(ShopSection section, const std::string& region);
    // "/common/edit_module.htm?pageId=<page>&moduleId=<id>&p=<prototype>&inBody=true" (inHead for
    // the head section).
    std::string EditAddress(const ShopModule& module) const;

    // Pictures.
    ShopPicture* FindPicture(const std::string& id);
    ShopPicture& AddPicture(const std::string& name, std::string bytes);
    bool RemovePicture(const std::string& id);
    // Pictures whose name contains `query` (all for an empty query), in upload order.
    std::vector<ShopPicture*> PicturesMatching(const std::string& query);

    // Categories. RemoveCategory also removes its sub-categories and takes them off every product.
    ShopCategory* FindCategory(const std::string& id);
    ShopCategory& AddCategory(const std::string& name, const std::string& parentId, const std::string& pictureUrl);
    bool RemoveCategory(const std::string& id);
    void ClearCategories();

    // Products. AddProduct gives a product without id a new one.
    ShopProduct* FindProduct(const std::string& id);
    ShopProduct& AddProduct(const std::string& id, const std::string& title);
    // Puts a product into a category (once); false when either does not exist.
    bool AssignCategory(const std::string& productId, const std::string& categoryId);
};

}  // namespace marketsim
