// The marketplace writes its pages in GBK (the process ANSI code page, GBK unless configured
// otherwise) and reads GBK form values; the shop keeps UTF-8.
#pragma once
#include <string>

namespace marketsim {

// UTF-8 text as page bytes; a character the code page lacks becomes '?'.
std::string Gbk(const std::string& utf8);
// Page bytes (as a client posts them) as UTF-8.
std::string Utf8FromGbk(const std::string& gbk);
// Text for an HTML element or a quoted attribute (either quote).
std::string HtmlEscape(const std::string& text);

}  // namespace marketsim
