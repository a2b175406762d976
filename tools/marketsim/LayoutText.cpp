// A small recursive-descent reader of the layout text; ids are digits, region names letters.
#include "marketsim/LayoutText.h"

#include <cctype>

namespace marketsim {
namespace {

// Each method moves m_at only past what it matched and leaves it alone on failure. The text is
// held by reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    bool Literal(const char* literal) {
        size_t length = std::char_traits<char>::length(literal);
        // Where fewer bytes remain than the literal's length, the comparison is simply unequal, so
        // a literal running past the end fails without reading beyond it.
        if (m_text.compare(m_at, length, literal) != 0) return false;
        m_at += length;
        return true;
    }
    bool Digits(std::string& out) {
        size_t start = m_at;
        while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
        out = m_text.substr(start, m_at - start);
        return !out.empty();
    }
    bool Name(std::string& out) {
        size_t start = m_at;
        // Region names accept letters, digits and "_".
        while (m_at < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
            ++m_at;
        out = m_text.substr(start, m_at - start);
        return !out.empty();
    }
    bool AtEnd() const { return m_at == m_text.size(); }

private:
    const std::string& m_text;
    size_t m_at = 0;
};

// {id:<digits>,pid:<digits>}
bool ReadModule(Reader& in, const std::string& region, LayoutTextModule& module) {
    module.region = region;
    return in.Literal("{id:") && in.Digits(module.id) && in.Literal(",pid:") && in.Digits(module.prototypeId) &&
           in.Literal("}");
}

// <name>:[<module>,...]
bool ReadRegion(Reader& in, LayoutTextSection& section) {
    std::string name;
    if (!in.Name(name) || !in.Literal(":[")) return false;
    // An empty region such as main:[] is allowed and adds no modules.
    if (in.Literal("]")) return true;
    do {
        LayoutTextModule module;
        if (!ReadModule(in, name, module)) return false;
        // Modules of every region go into one list in text order, each tagged with its region's
        // name.
        section.modules.push_back(module);
    } while (in.Literal(","));
    return in.Literal("]");
}

// <key>:[{id:<digits>,pid:<digits>[,<region>...]}]
bool ReadSection(Reader& in, const char* key, LayoutTextSection& section) {
    // No blanks are allowed anywhere, and each section's brackets hold exactly one object, e.g.
    // bd:[{id:3,pid:4,main:[{id:5,pid:6}]}].
    if (!in.Literal(key) || !in.Literal(":[{id:") || !in.Digits(section.id) || !in.Literal(",pid:") ||
        !in.Digits(section.prototypeId))
        return false;
    while (in.Literal(",")) {
        if (!ReadRegion(in, section)) return false;
    }
    return in.Literal("}]");
}

}  // namespace

bool ParseLayoutText(const std::string& text, LayoutTextDocument& layout) {
    Reader in(text);
    // The sections must come as hd, bd, ft, in that order. Parsing into a local copy leaves layout
    // untouched when any step fails.
    LayoutTextDocument parsed;
    if (!in.Literal("{") || !ReadSection(in, "hd", parsed.head) || !in.Literal(",") ||
        !ReadSection(in, "bd", parsed.body) || !in.Literal(",") || !ReadSection(in, "ft", parsed.foot) ||
        !in.Literal("}") || !in.AtEnd())
        return false;
    layout = std::move(parsed);
    return true;
}

}  // namespace marketsim
