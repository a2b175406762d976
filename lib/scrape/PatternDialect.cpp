#include "PatternDialect.h"

#include <memory>

#include "CompiledPattern.h"
#include "LowerCaseCopy.h"

namespace {

// "%s" is where a name goes; it is put in without escaping, as the patterns are written for it.
const char16_t kAttributePattern[] = uR"(\b?%s=['"]?{[^'"\n]+}['"]?\b?)";
const char16_t kInputValuePattern[] = uR"(<input\b+.*name=['"]?%s['"]?.*?\b+value=['"]?{[^'"\b]+})";
const char16_t kFormPattern[] = uR"(<form(\b+{[^<>]*?}>|>){.+?}</form>)";
const char16_t kFormInputPattern[] =
    uR"(<input(\b+|(\b+[^>]+\b))name=['"]?{[^'"]+}['"]?(\b+|(\b+[^>]+\b))value=['"]?{[^'"]*}['"]?(/?|(\b+[^<>]*/?)>))";

// A text and its lower-cased copy, of the same length: patterns are matched on the copy and
// groups are taken from the text, so they keep its case.
struct SearchText {
    const char16_t* original;
    const char16_t* lowered;
    size_t length;

    std::u16string Original(size_t start, size_t end) const { return std::u16string(original + start, end - start); }
    std::u16string Lowered(size_t start, size_t end) const { return std::u16string(lowered + start, end - start); }
    SearchText Part(size_t start, size_t end) const { return {original + start, lowered + start, end - start}; }
};

std::u16string FillName(const std::u16string& pattern, const std::u16string& name) {
    std::u16string filled = pattern;
    size_t slot = filled.find(u"%s");
    if (slot != std::u16string::npos) filled.replace(slot, 2, name);
    return filled;
}

bool Match(const CompiledPattern& pattern, const SearchText& text, size_t from, PatternMatch& match) {
    return pattern.Match(text.lowered, text.length, from, match);
}

// Where the next search starts: at the end of the match, or one further after an empty match so
// that the same empty match is not found for ever.
size_t NextStart(const PatternMatch& match) { return match.end > match.start ? match.end : match.end + 1; }

// Span of group 0 of the first match of `pattern` in the text.
bool FirstGroupSpan(const std::u16string& pattern, const SearchText& text, std::pair<size_t, size_t>& span) {
    std::shared_ptr<const CompiledPattern> compiled = CompiledPattern::Get(pattern);
    PatternMatch match;
    if (!compiled || !Match(*compiled, text, 0, match) || !match.TookPart(0)) return false;
    span = match.groups[0];
    return true;
}

bool FirstGroup(const std::u16string& pattern, const std::u16string& text, std::u16string& value) {
    LowerCaseCopy lowered(text);
    SearchText search{text.data(), lowered.data(), text.size()};
    std::pair<size_t, size_t> span;
    if (!FirstGroupSpan(pattern, search, span)) return false;
    value = search.Original(span.first, span.second);
    return true;
}

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x3000; }

std::u16string TrimBlanks(const std::u16string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

std::u16string SplitNext(const std::u16string& text, size_t& position, const std::u16string& delimiter) {
    size_t found = text.find(delimiter, position);
    if (found != std::u16string::npos) {
        std::u16string segment = text.substr(position, found - position);
        position = found + delimiter.size();
        return segment;
    }
    // The rest after the last delimiter; a text that never held the delimiter gives nothing.
    if (position != 0 && position < text.size()) {
        std::u16string segment = text.substr(position);
        position = text.size();
        return segment;
    }
    return std::u16string();
}

std::optional<std::u16string> FirstTextRun(const std::u16string& fragment) {
    // A run is the text between a '>' (or the start) and the next '<'. A run of one character
    // counts like any other (a single-letter title between two tags is a title).
    size_t start = 0;
    for (size_t i = 0; i < fragment.size(); ++i) {
        if (fragment[i] == u'>') {
            start = i + 1;
        } else if (fragment[i] == u'<') {
            if (start < i) {
                std::u16string run = TrimBlanks(fragment.substr(start, i - start));
                if (!run.empty()) return run;
            }
            start = i;
        }
    }
    return std::nullopt;
}

bool CollectGroups(const std::u16string& text, const std::u16string& pattern, std::vector<std::u16string>& groups,
                   bool all) {
    std::shared_ptr<const CompiledPattern> compiled = CompiledPattern::Get(pattern);
    if (!compiled) return false;
    LowerCaseCopy lowered(text);  // once for all the matches
    SearchText search{text.data(), lowered.data(), text.size()};
    PatternMatch match;
    size_t from = 0;
    while (Match(*compiled, search, from, match)) {
        for (size_t n = 0; n < match.groups.size(); ++n) {
            if (match.TookPart(n)) groups.push_back(search.Original(match.groups[n].first, match.groups[n].second));
        }
        if (!all) break;
        from = NextStart(match);
    }
    return !groups.empty();
}

bool AttributeValue(const std::u16string& tagText, const std::u16string& name, std::u16string& value) {
    return FirstGroup(FillName(kAttributePattern, name), tagText, value);
}

bool ProductIdOfCell(const std::u16string& cell, std::u16string& value) {
    return FirstGroup(FillName(kInputValuePattern, u"productid"), cell, value);
}

bool ParseForms(const std::u16string& page, std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
    std::shared_ptr<const CompiledPattern> form = CompiledPattern::Get(kFormPattern);
    std::shared_ptr<const CompiledPattern> input = CompiledPattern::Get(kFormInputPattern);
    if (!form || !input) return false;
    LowerCaseCopy lowered(page);  // once: forms and inputs are parts of it
    SearchText search{page.data(), lowered.data(), page.size()};
    const std::u16string idPattern = FillName(kAttributePattern, u"id");

    PatternMatch match;
    size_t from = 0;
    while (Match(*form, search, from, match)) {
        from = NextStart(match);
        if (!match.TookPart(0)) continue;  // "<form>" has no id
        SearchText attributes = search.Part(match.groups[0].first, match.groups[0].second);
        std::pair<size_t, size_t> id;
        // The id is compared in lower case, as found in the lower-cased copy.
        if (!FirstGroupSpan(idPattern, attributes, id) || attributes.Lowered(id.first, id.second) != u"j_save") continue;

        SearchText content = search.Part(match.groups[1].first, match.groups[1].second);
        PatternMatch field;
        size_t at = 0;
        while (Match(*input, content, at, field)) {
            auto text = [&](size_t n) {
                return field.TookPart(n) ? content.Original(field.groups[n].first, field.groups[n].second)
                                         : std::u16string();
            };
            pairs.emplace_back(text(0), text(1));
            at = NextStart(field);
        }
        return !pairs.empty();
    }
    return false;
}
