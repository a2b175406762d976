/*
 * Turns url-encoded text into raw bytes. FormDecode undoes "+" and %XX escapes. ParseFormPairs
 * splits at "&" and "=" first and only then decodes each side, so an encoded %26 or %3D stays
 * inside its name or value.
 */
#include "marketsim/FormDecoding.h"

namespace marketsim {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string FormDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // E.g. "a%2Bb+c" decodes to "a+b c", while "%4" at the end or "%zz" is copied
            // unchanged.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ParseFormPairs(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // The <= lets the last part after the final "&" be read. On empty text or a trailing "&", that
    // part is empty and is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        if (!part.empty()) {
            const std::size_t equals = part.find('=');
            if (equals == std::string::npos)
                pairs.emplace_back(FormDecode(part), std::string());
            else
                pairs.emplace_back(FormDecode(part.substr(0, equals)), FormDecode(part.substr(equals + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

}  // namespace marketsim
