/*
 * Parses dotted version texts into four ints and compares them with std::array's operator<.
 */
#include "update/Version.h"

#include <cctype>
#include <climits>

namespace {

// One "%d" at `pos`; false when there is no number there.
bool ReadNumber(const std::string& text, size_t& pos, int& number) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    // A sign is taken even when no digits follow, and the number is then rejected.
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    const size_t digitsStart = pos;
    long long value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        // Digits stop accumulating once past INT_MAX, so long runs cannot overflow the long long
        // before clamping.
        if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
    }
    if (pos == digitsStart) return false;
    if (negative) value = -value;
    // "99999999999" clamps to INT_MAX, and "-5" stays -5.
    number = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

}  // namespace

VersionNumbers ParseVersion(const std::string& text) {
    VersionNumbers numbers{0, 0, 0, 0};
    size_t pos = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            // A missing dot ends the reading: "1.2x" gives 1, 2, 0, 0.
            if (pos >= text.size() || text[pos] != '.') break;
            ++pos;
        }
        if (!ReadNumber(text, pos, numbers[i])) break;
    }
    return numbers;
}

bool IsOlderVersion(const std::string& local, const std::string& remote) {
    // std::array compares element by element, so the major number decides first.
    return ParseVersion(local) < ParseVersion(remote);
}
