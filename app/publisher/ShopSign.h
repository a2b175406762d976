// The shop sign module's editor form: the banner picture as a file field of a multipart form
// posted to the module's edit address.
#pragma once
#include <string>

inline constexpr char kShopSignBoundary[] = "---------------------------7dc29027221260";

// The multipart text before the picture's bytes (the file name is sent as it is, ANSI code page).
std::string ShopSignHead(const std::string& fileName);
// The rest of the form after the picture's bytes; `encodedToken` is the form token UrlEncoded.
std::string ShopSignTail(const std::string& encodedToken, const std::string& pageId, const std::string& moduleId);
