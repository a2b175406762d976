// A pattern of the library's dialect, compiled once and shared by every caller and thread.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Positions of one match in the searched text. groups[n] is dialect group n (counted from 0);
// a group that did not take part has the span (npos, npos).
struct PatternMatch {
    static constexpr size_t npos = std::u16string::npos;
    size_t start = npos;
    size_t end = npos;
    std::vector<std::pair<size_t, size_t>> groups;

    bool TookPart(size_t group) const { return group < groups.size() && groups[group].first != npos; }
};

class CompiledPattern {
public:
    // The compiled form of `pattern` (as callers write it; it is lower-cased here), or null when
    // it does not compile. Compiled patterns are kept, so asking again is cheap.
    static std::shared_ptr<const CompiledPattern> Get(const std::u16string& pattern);

    ~CompiledPattern();
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;

    // Leftmost match in lowered[from, length) over the subject lowered[0, length), which must be
    // the lower-cased text (LowerCaseCopy). Positions are indexes into that subject.
    // A start beyond the subject, or a match the engine gives up on, is no match.
    bool Match(const char16_t* lowered, size_t length, size_t from, PatternMatch& match) const;

private:
    explicit CompiledPattern(void* code) : m_code(code) {}
    static std::shared_ptr<const CompiledPattern> Compile(const std::u16string& pattern);

    void* m_code;  // pcre2_code_16
};
