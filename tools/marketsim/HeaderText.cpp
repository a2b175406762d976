/*
 * ASCII case-folding helpers for header text: comparisons lower both sides, and HasListToken
 * builds on splitting, TrimBlanks and EqualsIgnoreCase.
 */
#include "marketsim/HeaderText.h"

namespace marketsim {

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // Checking the sizes first skips the lowering whenever the lengths differ.
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

bool ContainsIgnoreCase(const std::string& text, const std::string& part) {
    return LowerAscii(text).find(LowerAscii(part)) != std::string::npos;
}

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool HasListToken(const std::string& value, const std::string& token) {
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        // Each comma-separated piece is trimmed before it is compared. "keep-alive, close" yields
        // "keep-alive" and "close", so a search for "close" finds it.
        if (EqualsIgnoreCase(TrimBlanks(value.substr(start, end - start)), token)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace marketsim
