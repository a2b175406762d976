// Facts of the shop-design page that every change needs: the form token, the shop id, the module
// edit addresses and the layout link. The page is GBK; so are these texts.
#pragma once
#include <string>

// The address in the link whose text is "布局" (layout): the quoted value of the nearest "href="
// before ">布局</a>". Empty when there is no such link or its address is not quoted.
std::string FindLayoutLink(const std::string& page);

// The token as a "_tb_token_=" text gives it (a link or a script), for pages whose token input is
// written otherwise: the first run of 1 to 255 ASCII letters and digits right after an occurrence.
// The search starts at offset 11; after an unusable run it goes on 11 bytes past that occurrence.
std::string ScanForToken(const std::string& page);

// The edit address of the first custom module (prototype 3) after the left region's start
// (data-modules="sub"); false when the page shows none.
bool FindLeftModuleUri(const std::string& page, std::string& uri);

// "http://" + host + "/" + an address on that host, without doubling the "/" when the address
// begins with one.
std::string AddressOnHost(const std::string& host, const std::string& pathAndQuery);
