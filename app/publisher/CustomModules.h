// Custom content modules (prototype 3) of the main page and the left custom area: the save form
// and the shop-upgrade offer that a save may be answered with.
#pragma once
#include <string>

// "_tb_token_=<token>&action=shop/module_action&event_submit_do_save_parameters=true&pageId=..&
// moduleId=..&prototypeId=3&title=&summary=<code>", token and code UrlEncoded byte by byte.
std::string ModuleSaveBody(const std::string& token, const std::string& pageId, const std::string& moduleId,
                           const std::string& code);

// When a save answer offers the upgrade to the 旺铺 edition ("升级到旺铺") and names the upgrade
// page (the quoted text after "updateUrl"), its full address (an address without "http://" is on
// the design host, an empty one is the design host's root); otherwise empty.
std::string UpgradeAddressInAnswer(const std::string& answer, const std::string& designHost);
