// The two requests that close a publish: the theme colour and the publish action.
#pragma once
#include <string>

// The theme request's address; neither the id nor the token is encoded.
std::string ThemeRequestAddress(const std::string& designHost, const std::string& themeId, const std::string& token);

// "_tb_token_=<token UrlEncoded>&action=shop%2Fpage_action".
std::string PublishBody(const std::string& token);
