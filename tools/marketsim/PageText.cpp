#include "marketsim/PageText.h"

#include <platform/text.h>

namespace marketsim {

std::string Gbk(const std::string& utf8) {
    return plat::text::Utf8ToAnsi(utf8);
}

std::string Utf8FromGbk(const std::string& gbk) {
    return plat::text::AnsiToUtf8(gbk);
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace marketsim
