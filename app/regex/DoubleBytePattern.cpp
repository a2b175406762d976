#include "regex/DoubleBytePattern.h"

#include <cstdio>
#include <vector>

namespace {

using Byte = unsigned char;

bool IsLeadByte(Byte b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrailByte(Byte b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

bool IsPairAt(const std::string& s, size_t i) {
    return i + 1 < s.size() && IsLeadByte(Byte(s[i])) && IsTrailByte(Byte(s[i + 1]));
}

// The engine reads \x{hh} as one byte whatever follows, so no byte of a character can be taken
// for syntax (a trail byte may be '\', '[', ']', '|' or a letter).
std::string HexByte(Byte b) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x{%02x}", b);
    return buffer;
}

std::string PairBytes(const std::string& s, size_t i) { return HexByte(Byte(s[i])) + HexByte(Byte(s[i + 1])); }

// A double-byte character as one case-sensitive unit.
std::string ExactPair(const std::string& s, size_t i) { return "(?-i:" + PairBytes(s, i) + ")"; }

// A byte of a quoted (\Q...\E) run as a literal.
void AppendQuotedByte(std::string& out, Byte b) {
    bool alnum = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    if (alnum) {
        out += char(b);
    } else {
        out += HexByte(b);
    }
}

struct ClassMembers {
    std::string singles;             // the members that are single bytes, as written
    std::vector<std::string> pairs;  // double-byte members
};

// Reads the members of a class from p[j] up to its closing ']', where j is left. False for a
// range of double-byte characters or an escape or named class left open.
bool ReadClassMembers(const std::string& p, size_t& j, ClassMembers& members) {
    bool first = true;
    bool previousIsRangeDash = false;
    while (j < p.size()) {
        Byte b = Byte(p[j]);
        if (b == ']' && !first) break;
        bool wasFirst = first;
        first = false;
        if (IsPairAt(p, j) || (b == '\\' && IsPairAt(p, j + 1))) {
            if (b == '\\') ++j;
            bool dashFollows = j + 2 < p.size() && p[j + 2] == '-' && j + 3 < p.size() && p[j + 3] != ']';
            if (previousIsRangeDash || dashFollows) return false;  // ranges of double-byte characters
            members.pairs.push_back(PairBytes(p, j));
            j += 2;
            previousIsRangeDash = false;
            continue;
        }
        previousIsRangeDash = b == '-' && !wasFirst;
        if (b == '\\' && j + 1 < p.size()) {
            members.singles += p.substr(j, 2);
            j += 2;
            if (p[j - 1] == 'x' && j < p.size() && p[j] == '{') {
                size_t close = p.find('}', j);
                if (close == std::string::npos) return false;
                members.singles += p.substr(j, close + 1 - j);
                j = close + 1;
            }
            continue;
        }
        if (b == '[' && j + 1 < p.size() && p[j + 1] == ':') {  // [:alpha:]
            size_t close = p.find(":]", j + 2);
            if (close == std::string::npos) return false;
            members.singles += p.substr(j, close + 2 - j);
            j = close + 2;
            continue;
        }
        members.singles += b >= 0x80 ? HexByte(b) : std::string(1, char(b));
        ++j;
    }
    return true;
}

void WriteClass(bool negated, const ClassMembers& members, std::string& out) {
    const std::string& singles = members.singles;
    if (members.pairs.empty()) {
        out += std::string("[") + (negated ? "^" : "") + singles + "]";
        return;
    }
    std::string alternatives;
    for (const auto& pair : members.pairs) {
        if (!alternatives.empty()) alternatives += '|';
        alternatives += pair;
    }
    if (!negated) {
        out += "(?:";
        if (!singles.empty()) out += "[" + singles + "]|";
        out += "(?-i:" + alternatives + "))";
    } else {
        // One whole character that is none of the listed ones: a double-byte character is taken
        // as a unit so that its trail byte is not matched on its own.
        out += "(?:(?!(?-i:" + alternatives + "))(?:[\\x{81}-\\x{fe}][\\x{40}-\\x{7e}\\x{80}-\\x{fe}]|";
        out += singles.empty() ? std::string("[\\x{00}-\\x{ff}]") : "[^" + singles + "]";
        out += "))";
    }
}

// The class that starts at pattern[i] ('['); i ends after its closing ']'.
bool RewriteClass(const std::string& p, size_t& i, std::string& out) {
    size_t j = i + 1;
    bool negated = j < p.size() && p[j] == '^';
    if (negated) ++j;
    ClassMembers members;
    if (!ReadClassMembers(p, j, members)) return false;
    if (j >= p.size()) return false;  // no closing ']'
    i = j + 1;
    WriteClass(negated, members, out);
    return true;
}

}  // namespace

bool ProtectDoubleByteCharacters(const std::string& p, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < p.size()) {
        Byte b = Byte(p[i]);
        if (IsPairAt(p, i)) {
            out += ExactPair(p, i);
            i += 2;
        } else if (b >= 0x80) {
            out += HexByte(b);
            ++i;
        } else if (b == '\\' && i + 1 < p.size()) {
            Byte next = Byte(p[i + 1]);
            if (next == 'Q') {
                size_t end = p.find("\\E", i + 2);
                size_t stop = end == std::string::npos ? p.size() : end;
                for (size_t k = i + 2; k < stop;) {
                    if (IsPairAt(p, k)) {
                        out += ExactPair(p, k);
                        k += 2;
                    } else {
                        AppendQuotedByte(out, Byte(p[k]));
                        ++k;
                    }
                }
                i = end == std::string::npos ? p.size() : end + 2;
            } else if (IsPairAt(p, i + 1)) {  // an escaped character is the character itself
                out += ExactPair(p, i + 1);
                i += 3;
            } else if (next >= 0x80) {
                out += HexByte(next);
                i += 2;
            } else if (next == 'c' && i + 2 < p.size()) {  // \cX: X is not syntax
                out += p.substr(i, 3);
                i += 3;
            } else {
                out += p.substr(i, 2);
                i += 2;
            }
        } else if (b == '(' && p.compare(i, 3, "(?#") == 0) {
            size_t close = p.find(')', i);
            size_t stop = close == std::string::npos ? p.size() : close + 1;
            out += p.substr(i, stop - i);
            i = stop;
        } else if (b == '[') {
            if (!RewriteClass(p, i, out)) return false;
        } else {
            out += char(b);
            ++i;
        }
    }
    return true;
}
