// The marketplace writes its pages in GBK and reads GBK form values; the shop keeps UTF-8. The
// simulator converts with its own iconv calls, so that it stays an independent check of the
// program's conversions.
#pragma once
#include <string>

namespace marketsim {

// UTF-8 text as page bytes; a character GBK lacks (or a broken UTF-8 sequence) becomes '?'.
std::string Gbk(const std::string& utf8);
// UTF-8 text as page bytes; a character GBK lacks becomes a numeric character reference
// ("&#9731;"), as browsers submit and pages show it; a broken UTF-8 sequence becomes '?'.
std::string GbkWithCharacterReferences(const std::string& utf8);
// Page bytes (as a client posts them) as UTF-8; a sequence that is not GBK becomes '?'.
std::string Utf8FromGbk(const std::string& gbk);
// Text for an HTML element or a quoted attribute (either quote).
std::string HtmlEscape(const std::string& text);

}  // namespace marketsim
