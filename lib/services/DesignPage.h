// Reading the shop-design page (shop id, edition, modules, form token, module content) and saving
// the content of a custom module. Every request runs over the library's shared session, so the
// logged-in session cookies authorise it.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>
#include <vector>

// A module placed on the design page.
struct PageModule {
    std::u16string id;            // digits
    std::u16string prototypeId;   // digits; "3" marks a custom content module
    std::u16string uri;           // the module's own address, relative to the design host
};

// GET of the design host's "/design.htm". 1 with the page text, 0 when the request failed or the
// page is empty.
int FetchDesignPage(std::u16string& page);

// First "shop_id=<digits>" of a page text. False when there is none.
bool FindShopId(const std::u16string& page, std::u16string& shopId);

// The shop id from a freshly fetched design page. 1 found, 0 no page or no shop id.
int ReadShopId(std::u16string& shopId);

// Reads the shop front of the shop id for its edition marker: 1 with version 1 (standard) or 0
// (support), 0 when neither marker is there (version untouched), -1 when the request failed.
int ReadShopVersion(const std::u16string& shopId, int& version);

// Every module of the page, in page order.
std::vector<PageModule> ListPageModules(const std::u16string& page);

// The form token of the page's hidden "_tb_token_" input; empty when absent.
std::u16string ReadTbToken(const std::u16string& page);

// Content of one module: 1 with the content (empty for a module that has none yet), 0 not found,
// -1 empty page. Parses the page on every call; to read several modules of one page, parse it
// once with DesignPageDocument.
int ReadModuleContent(const std::u16string& page, const PageModule& module, std::u16string& content);

// pageId and moduleId of a module address: the texts after "pageId=" and "moduleId=" up to the
// next "&". False when either is missing or empty.
bool ModuleEditNumbers(const std::u16string& uri, std::u16string& pageId, std::u16string& moduleId);

// Saves new content into a custom module (prototype "3"). 1 saved (the service confirmed),
// 0 not saved (no edit numbers in the uri, request failed, not confirmed), -1 refused (not a
// custom module). The token is read from the page text.
int SaveModuleContent(const std::u16string& page, const PageModule& module, const std::u16string& content);
// The same with a token already read, for callers that save several modules of one page.
int SaveModuleContentWithToken(const std::u16string& token, const PageModule& module,
                               const std::u16string& content);
