#define PCRE2_CODE_UNIT_WIDTH 8
#include "regex/Regex.h"

#include <pcre2.h>

#include "platform/pattern_match.h"
#include "regex/DoubleBytePattern.h"

namespace {

pcre2_code* Code(void* code) { return static_cast<pcre2_code*>(code); }

}  // namespace

bool CRegexMatch::TookPart(size_t group) const {
    return group < m_spans.size() && m_spans[group].first != npos;
}

std::string CRegexMatch::Group(const std::string& text, size_t group) const {
    if (!TookPart(group)) return std::string();
    const auto& span = m_spans[group];
    return text.substr(span.first, span.second - span.first);
}

CRegex::CRegex(const std::string& pattern) {
    std::string rewritten;
    if (!ProtectDoubleByteCharacters(pattern, rewritten)) return;
    // Bytes, not UTF-8, and the built-in character tables: those fold ASCII letters only, so
    // the lead and trail bytes of a double-byte character are never folded. A pattern may not
    // switch UTF or Unicode properties on.
    uint32_t options = PCRE2_CASELESS | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rewritten.data()), rewritten.size(), options,
                           &error, &offset, nullptr);
}

CRegex::~CRegex() { pcre2_code_free(Code(m_code)); }

bool CRegex::Match(const std::string& text, size_t from, CRegexMatch& match) const {
    // A failure of the engine itself (match limit reached) counts as no match.
    return plat::pattern::Match(m_code, text.data(), text.size(), from, match.m_spans);
}

std::string CRegex::FirstGroup(const std::string& text, size_t group) const {
    CRegexMatch match;
    if (!Match(text, 0, match)) return std::string();
    return match.Group(text, group);
}

std::vector<CRegexMatch> CRegex::AllMatches(const std::string& text) const {
    std::vector<CRegexMatch> matches;
    size_t from = 0;
    CRegexMatch match;
    while (from <= text.size() && Match(text, from, match)) {
        // After an empty match the next search starts one byte further, or it would find the
        // same empty match for ever.
        from = match.End() > match.Start() ? match.End() : match.End() + 1;
        matches.push_back(std::move(match));
    }
    return matches;
}
