/*
 * Provides URL encoding through the platform's form encoder, URL decoding of percent escapes and
 * '+', and group capture through CRegex.
 */
#include "publisher/TextHelpers.h"

#include "platform/form.h"
#include "regex/Regex.h"

namespace {

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlEncode(const std::string& text) { return plat::form::Encode(text); }

std::string UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = text[i];
        // A '%' becomes a byte only when two hex digits follow it. For example, "%41" gives "A",
        // while "%4g" and a trailing "%4" are copied unchanged.
        if (b == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (b == '+') {
            out += ' ';
        } else {
            out += char(b);
        }
    }
    return out;
}

std::string RegexFirstGroup(const std::string& text, const std::string& pattern) {
    return CRegex(pattern).FirstGroup(text, 1);
}
