// A small recursive JSON reader. Strings keep "\uXXXX" escapes decoded to UTF-8; bytes outside
// ASCII pass through as they are.
#include "marketsim/JsonText.h"

#include <cstdlib>

namespace marketsim {

namespace {

// Deep enough for any tree a shop's categories make; deeper input is refused, not recursed into.
constexpr int kMaxDepth = 32;

// Reads from a reference to the caller's text, which must outlive the reader; m_at is the only
// cursor. Each Read method starts at its value's first byte and, on success, leaves m_at just past
// the value. A failure may leave m_at anywhere, since the whole parse is then abandoned.
class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    bool ReadDocument(JsonValue& value) {
        SkipBlanks();
        if (!ReadValue(value, 0)) return false;
        SkipBlanks();
        // Anything but blanks after the first value, e.g. "1 2" or "{} x", makes the document
        // invalid.
        return m_at == m_text.size();
    }

private:
    void SkipBlanks() {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
    }

    bool Take(char c) {
        // Skipping blanks here is what lets separators and closing brackets have white space
        // before them.
        SkipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool TakeWord(const char* word) {
        const std::string w(word);
        // No blanks are skipped and nothing after the word is checked: "trueX" takes "true" and
        // leaves "X" to fail the caller's next step.
        if (m_text.compare(m_at, w.size(), w) != 0) return false;
        m_at += w.size();
        return true;
    }

    bool ReadValue(JsonValue& value, int depth) {
        // The top-level value has depth 0 and each nesting adds one. A value at depth 33 fails the
        // parse instead of being recursed into.
        if (depth > kMaxDepth) return false;
        SkipBlanks();
        if (m_at >= m_text.size()) return false;
        const char c = m_text[m_at];
        if (c == '{') return ReadObject(value, depth);
        if (c == '[') return ReadArray(value, depth);
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return ReadString(value.text);
        }
        if (TakeWord("true")) {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = true;
            return true;
        }
        if (TakeWord("false")) {
            // boolean keeps its default of false.
            value.kind = JsonValue::Kind::Bool;
            return true;
        }
        if (TakeWord("null")) {
            value.kind = JsonValue::Kind::Null;
            return true;
        }
        return ReadNumber(value);
    }

    bool ReadObject(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++m_at;  // '{'
        if (Take('}')) return true;
        for (;;) {
            SkipBlanks();
            std::string name;
            // Member names must be strings, so a trailing comma as in {"a":1,} fails here on "}".
            // Duplicate names are all kept, in order.
            if (m_at >= m_text.size() || m_text[m_at] != '"' || !ReadString(name)) return false;
            if (!Take(':')) return false;
            JsonValue member;
            if (!ReadValue(member, depth + 1)) return false;
            value.members.emplace_back(std::move(name), std::move(member));
            if (Take('}')) return true;
            if (!Take(',')) return false;
        }
    }

    bool ReadArray(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++m_at;  // '['
        if (Take(']')) return true;
        for (;;) {
            JsonValue item;
            // After a comma an item is required: in [1,] ReadValue reaches "]" and ReadNumber
            // refuses it.
            if (!ReadValue(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

    // Encodes a code point as one to four UTF-8 bytes. E.g. 0xE9 gives 0xC3 0xA9, from
    // 0xC0|(0xE9>>6) and 0x80|(0xE9&0x3F).
    static void AppendUtf8(unsigned long codePoint, std::string& out) {
        if (codePoint < 0x80) {
            out += char(codePoint);
        } else if (codePoint < 0x800) {
            out += char(0xC0 | (codePoint >> 6));
            out += char(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            out += char(0xE0 | (codePoint >> 12));
            out += char(0x80 | ((codePoint >> 6) & 0x3F));
            out += char(0x80 | (codePoint & 0x3F));
        } else {
            out += char(0xF0 | (codePoint >> 18));
            out += char(0x80 | ((codePoint >> 12) & 0x3F));
            out += char(0x80 | ((codePoint >> 6) & 0x3F));
            out += char(0x80 | (codePoint & 0x3F));
        }
    }

    bool ReadHex4(unsigned long& unit) {
        if (m_at + 4 > m_text.size()) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_at++];
            // Shifting before OR-ing builds the value with the most significant digit first:
            // "00e9" gives 0xE9.
            unit <<= 4;
            if (h >= '0' && h <= '9') unit |= unsigned(h - '0');
            else if (h >= 'a' && h <= 'f') unit |= unsigned(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') unit |= unsigned(h - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool ReadString(std::string& out) {
        ++m_at;  // '"'
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') return true;
            // Raw control bytes below 0x20 must be escaped. Bytes of 0x80 and above are copied
            // unchanged, so non-ASCII text keeps its own encoding.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned long unit = 0;
                    if (!ReadHex4(unit)) return false;
                    if (unit >= 0xD800 && unit < 0xDC00 && m_text.compare(m_at, 2, "\\u") == 0) {
                        m_at += 2;
                        unsigned long low = 0;
                        if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(unit, out);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    bool ReadNumber(JsonValue& value) {
        const std::size_t start = m_at;
        if (m_at < m_text.size() && m_text[m_at] == '-') ++m_at;
        const std::size_t digits = m_at;
        // The scan is loose and takes any run of digits, ".", "e", "E", "+" and "-". Validity is
        // decided afterwards by the first-digit check and by strtod reaching the end. So "-" and
        // "+1" fail at the first-digit check, and "1e" and "1.2.3" fail at strtod.
        while (m_at < m_text.size() && ((m_text[m_at] >= '0' && m_text[m_at] <= '9') || m_text[m_at] == '.' ||
                                        m_text[m_at] == 'e' || m_text[m_at] == 'E' || m_text[m_at] == '+' ||
                                        m_text[m_at] == '-'))
            ++m_at;
        if (m_at == digits || m_text[digits] < '0' || m_text[digits] > '9') return false;
        value.kind = JsonValue::Kind::Number;
        // The number is kept as written, e.g. "-12.5e3", and is not converted.
        value.text = m_text.substr(start, m_at - start);
        char* end = nullptr;
        std::strtod(value.text.c_str(), &end);
        return end && *end == '\0';
    }

    const std::string& m_text;
    std::size_t m_at = 0;
};

}  // namespace

const JsonValue* JsonValue::Member(const std::string& name) const {
    if (kind != Kind::Object) return nullptr;
    for (const auto& member : members)
        if (member.first == name) return &member.second;
    return nullptr;
}

std::string JsonValue::MemberText(const std::string& name) const {
    const JsonValue* member = Member(name);
    return member && member->kind == Kind::String ? member->text : std::string();
}

bool ParseJson(const std::string& text, JsonValue& value) {
    // value is reset before the parse and again on failure, so a caller never sees a partly filled
    // tree.
    value = JsonValue();
    Reader reader(text);
    if (reader.ReadDocument(value)) return true;
    value = JsonValue();
    return false;
}

}  // namespace marketsim
