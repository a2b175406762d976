// A pattern of the library's dialect (the bytes before the first NUL, UTF-8) compiled and matched
// on a subject (the rest, GBK as pages arrive), through the compiled pattern and the scraping
// operations built on it.
#include "CompiledPattern.h"
#include "FuzzSupport.h"
#include "LowerCaseCopy.h"
#include "PatternDialect.h"
#include "platform/text.h"

namespace {

// Caps both the matches walked in MatchEverywhere and the pieces taken by SplitNext, so a pattern
// that matches at every position still ends each input quickly.
constexpr int kMatchesPerInput = 64;

// Searches the lower-cased copy but checks spans against the original subject's size, which holds
// only because the copy keeps the length.
void MatchEverywhere(const CompiledPattern& pattern, const std::u16string& subject) {
    const LowerCaseCopy lowered(subject);
    fuzz::Require(lowered.size() == subject.size(), "lower-cased copy keeps the length");
    size_t from = 0;
    PatternMatch match;
    for (int n = 0; n < kMatchesPerInput && pattern.Match(lowered.data(), lowered.size(), from, match); ++n) {
        fuzz::Require(match.start >= from && match.start <= match.end && match.end <= subject.size(),
                      "match lies in the searched text");
        for (size_t group = 0; group < match.groups.size(); ++group) {
            if (!match.TookPart(group)) continue;
            const auto& span = match.groups[group];
            fuzz::Require(span.first <= span.second && span.second <= subject.size(), "group lies in the text");
        }
        // An empty match would be found again at the same place, so the search steps one past it:
        // an empty match at 3 gives from 4, a match from 3 to 7 gives from 7.
        from = match.end > match.start ? match.end : match.end + 1;
    }
    // Starting one past the end must find nothing rather than read beyond the text.
    fuzz::Require(!pattern.Match(lowered.data(), lowered.size(), subject.size() + 1, match), "no match past the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::SplitAtNul(data, size);
    const std::u16string pattern = plat::text::Utf8ToUtf16(parts.first);
    const std::u16string subject = plat::text::AnsiToUtf16(parts.second);

    // When Get yields no compiled pattern only the matching walk is skipped; the scraping
    // operations below take the pattern text either way.
    if (auto compiled = CompiledPattern::Get(pattern)) MatchEverywhere(*compiled, subject);

    std::vector<std::u16string> groups;
    CollectGroups(subject, pattern, groups, true);
    std::u16string value;
    AttributeValue(subject, pattern, value);
    ProductIdOfCell(subject, value);
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    ParseForms(subject, pairs);
    FirstTextRun(subject);
    size_t position = 0;
    // Ends when SplitNext leaves the position unchanged, when the position passes the end, or
    // after 64 pieces.
    for (int n = 0; n < kMatchesPerInput && position <= subject.size(); ++n) {
        const size_t before = position;
        SplitNext(subject, position, pattern);
        if (position == before) break;
    }
    return 0;
}
