// Perl-syntax regular expressions over the program's multibyte (GBK) texts.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One match: the span of the whole match and of each capture group, as byte offsets into the text
// that was searched.
struct CRegexMatch {
    static constexpr size_t npos = std::string::npos;

    // m_spans[0] is the whole match, m_spans[n] capture group n; a group that did not take part
    // has the span (npos, npos).
    std::vector<std::pair<size_t, size_t>> m_spans;

    size_t Start() const { return m_spans.empty() ? npos : m_spans[0].first; }
    size_t End() const { return m_spans.empty() ? npos : m_spans[0].second; }
    bool TookPart(size_t group) const;
    // Text of the group, or "" when it did not take part.
    std::string Group(const std::string& text, size_t group) const;
};

// A compiled Perl-syntax expression that matches ASCII letters case-insensitively. Double-byte
// characters (GBK) written in the expression match only themselves: their trail bytes, which may
// lie in the ASCII letter range, are never folded. A pattern that does not compile never matches.
// Compile once, match from any number of threads.
class CRegex {
public:
    explicit CRegex(const std::string& pattern);
    ~CRegex();
    CRegex(const CRegex&) = delete;
    CRegex& operator=(const CRegex&) = delete;

    bool IsValid() const { return m_code != nullptr; }

    // First match at or after byte offset `from`.
    bool Match(const std::string& text, size_t from, CRegexMatch& match) const;
    // Text of capture group `group` of the first match, or "" when nothing matches.
    std::string FirstGroup(const std::string& text, size_t group = 1) const;
    // Every match, left to right, each search starting where the previous match ended.
    std::vector<CRegexMatch> AllMatches(const std::string& text) const;

private:
    void* m_code = nullptr;  // pcre2_code_8
};
