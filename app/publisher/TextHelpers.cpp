#include "publisher/TextHelpers.h"

#include "regex/Regex.h"

namespace {

bool IsAsciiAlnum(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Space, tab, line feed, vertical tab, form feed, carriage return.
bool IsWhiteSpace(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char b : text) {
        if (IsAsciiAlnum(b)) {
            out += char(b);
        } else if (IsWhiteSpace(b)) {
            out += '+';
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = text[i];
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
