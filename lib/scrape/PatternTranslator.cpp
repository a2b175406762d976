#include "PatternTranslator.h"

#include <cstdio>

namespace {

std::u16string Ascii(const char* text) {
    std::u16string wide;
    while (*text) wide += char16_t(static_cast<unsigned char>(*text++));
    return wide;
}

// Every character that is not an ASCII letter or digit is written as a code, so nothing in the
// dialect's text can be read as PCRE2 syntax.
std::u16string Code(char16_t unit) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\x{%x}", unsigned(unit));
    return Ascii(buffer);
}

bool IsAsciiAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsQuantifier(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

// Backslash + letter outside a class. Single classes stay bare so that a repeat of them is the
// engine's fast single-character repeat; the others are grouped so a repeat covers all of them.
const char* Abbreviation(char16_t letter) {
    switch (letter) {
        case u'a': return "[a-zA-Z0-9]";
        case u'b': return "[ \\t]";
        case u'c': return "[a-zA-Z]";
        case u'd': return "[0-9]";
        case u'h': return "[0-9a-fA-F]";
        case u'n': return "(?:\\r|\\r?\\n)";
        case u'q': return "(?:\"[^\"]*\"|'[^']*')";
        case u'w': return "(?:[a-zA-Z]+)";
        case u'z': return "(?:[0-9]+)";
        default: return nullptr;
    }
}

void AppendLiteral(std::u16string& out, char16_t c) {
    if (IsAsciiAlnum(c)) {
        out += c;
    } else {
        out += Code(c);
    }
}

// One member of a character class: a single character (which may start or end a range) or a
// set of characters written by one escape.
struct ClassMember {
    bool single = true;
    char16_t unit = 0;
    std::u16string set;
};

class Translator {
public:
    explicit Translator(const std::u16string& pattern) : m_p(pattern) {}

    bool Run(std::u16string& out) {
        bool anchoredAtStart = !m_p.empty() && m_p[0] == u'^';
        if (anchoredAtStart) m_i = 1;
        std::u16string body;
        if (!Alternation(body)) return false;
        if (m_i != m_p.size()) return false;  // a closing brace or parenthesis that closes nothing
        // The anchors belong to the whole pattern, not to its first or last alternative.
        out = anchoredAtStart ? u"^" : u"";
        out += u"(?:" + body + u")";
        if (m_anchoredAtEnd) out += u"\\z";
        return true;
    }

private:
    bool AtEnd() const { return m_i >= m_p.size(); }
    char16_t Peek() const { return m_p[m_i]; }

    bool Alternation(std::u16string& out) {
        if (!Sequence(out)) return false;
        while (!AtEnd() && Peek() == u'|') {
            ++m_i;
            out += u'|';
            if (!Sequence(out)) return false;
        }
        return true;
    }

    bool Sequence(std::u16string& out) {
        while (!AtEnd() && Peek() != u'|' && Peek() != u')' && Peek() != u'}') {
            if (!Repeated(out)) return false;
        }
        return true;
    }

    bool Repeated(std::u16string& out) {
        std::u16string atom;
        if (!Atom(atom)) return false;
        if (!AtEnd() && IsQuantifier(Peek())) {
            atom += Peek();
            ++m_i;
            if (!AtEnd() && Peek() == u'?') {  // lazy
                atom += u'?';
                ++m_i;
            }
            // The dialect has neither stacked nor possessive repeats ("a**", "a*+").
            if (!AtEnd() && IsQuantifier(Peek())) return false;
        }
        out += atom;
        return true;
    }

    bool Atom(std::u16string& out) {
        if (AtEnd()) return false;
        char16_t c = Peek();
        switch (c) {
            case u'{':
                ++m_i;
                out += u'(';
                if (!Alternation(out) || AtEnd() || Peek() != u'}') return false;
                ++m_i;
                out += u')';
                return true;
            case u'(':
                ++m_i;
                out += u"(?:";
                if (!Alternation(out) || AtEnd() || Peek() != u')') return false;
                ++m_i;
                out += u')';
                return true;
            case u'[':
                return Class(out);
            case u'.':
                ++m_i;
                out += u'.';
                return true;
            case u'\\':
                return Escape(out);
            case u'!': {
                // Negation: one character at a place where the element does not match.
                ++m_i;
                std::u16string element;
                if (!Atom(element) || element.empty()) return false;
                out += u"(?:(?!" + element + u").)";
                return true;
            }
            case u'*':
            case u'+':
            case u'?':  // nothing to repeat
            case u'|':
            case u')':
            case u'}':  // only reachable after '!'
                return false;
            case u'$':
                if (m_i + 1 == m_p.size()) {
                    ++m_i;
                    m_anchoredAtEnd = true;
                    return true;
                }
                break;
            default:
                break;
        }
        ++m_i;
        AppendLiteral(out, c);
        return true;
    }

    bool Escape(std::u16string& out) {
        ++m_i;
        if (AtEnd()) return false;
        char16_t c = Peek();
        if (IsDigit(c)) {
            unsigned long group = 0;
            while (!AtEnd() && IsDigit(Peek())) {
                group = group * 10 + (Peek() - u'0');
                if (group > 65535) return false;
                ++m_i;
            }
            // A reference to a group that does not exist makes the compilation fail.
            out += Ascii(("\\g{" + std::to_string(group + 1) + "}").c_str());
            return true;
        }
        ++m_i;
        if (const char* abbreviation = Abbreviation(c)) {
            out += Ascii(abbreviation);
        } else {
            AppendLiteral(out, c);
        }
        return true;
    }

    // Inside a class a backslash takes the next character literally, except that \t is a tab
    // and \n and \b keep their meaning from outside the class (line-break characters; space
    // and tab), so [^'"\n] stops at a line break rather than at the letter n.
    bool Member(ClassMember& member) {
        char16_t c = Peek();
        ++m_i;
        if (c != u'\\') {
            member.unit = c;
            return true;
        }
        if (AtEnd()) return false;
        char16_t escaped = Peek();
        ++m_i;
        switch (escaped) {
            case u't':
                member.unit = u'\t';
                break;
            case u'n':
                member.single = false;
                member.set = Code(u'\r') + Code(u'\n');
                break;
            case u'b':
                member.single = false;
                member.set = Code(u' ') + Code(u'\t');
                break;
            default:
                member.unit = escaped;
                break;
        }
        return true;
    }

    bool Class(std::u16string& out) {
        ++m_i;
        bool negated = !AtEnd() && Peek() == u'^';
        if (negated) ++m_i;
        std::u16string members;
        bool first = true;  // a ']' right after the opening bracket is a member
        for (;;) {
            if (AtEnd()) return false;
            if (Peek() == u']' && !first) {
                ++m_i;
                break;
            }
            first = false;
            ClassMember low;
            if (!Member(low)) return false;
            bool range = low.single && m_i + 1 < m_p.size() && Peek() == u'-' && m_p[m_i + 1] != u']';
            if (!range) {
                members += low.single ? Code(low.unit) : low.set;
                continue;
            }
            ++m_i;
            ClassMember high;
            if (!Member(high) || !high.single || high.unit < low.unit) return false;
            members += Code(low.unit) + u"-" + Code(high.unit);
        }
        out += negated ? u"[^" : u"[";
        out += members + u"]";
        return true;
    }

    const std::u16string& m_p;
    size_t m_i = 0;
    bool m_anchoredAtEnd = false;
};

}  // namespace

bool TranslatePattern(const std::u16string& dialect, std::u16string& expression) {
    expression.clear();
    return Translator(dialect).Run(expression);
}
