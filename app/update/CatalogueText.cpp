/*
 * Reads and writes the template catalogue by plain text search rather than XML parsing. Every
 * tag's offsets are collected once up front: numbered entry tags go into maps by number, and name,
 * version and url tags into sorted lists. Each entry's elements are then found by binary search
 * within its own span. Writing emits entries in the map's name order, numbered from 0, the same
 * numbering the reader walks.
 */
#include "update/CatalogueText.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/text.h"

namespace {

constexpr size_t kNone = std::string::npos;

// Offsets of every occurrence of `literal` in the text, ascending.
std::vector<size_t> Occurrences(const std::string& text, const std::string& literal) {
    std::vector<size_t> offsets;
    // The search resumes after the whole match, so overlapping occurrences are not counted.
    for (size_t at = text.find(literal); at != kNone; at = text.find(literal, at + literal.size()))
        offsets.push_back(at);
    return offsets;
}

// The first offset at or after `from` whose `length` bytes end by `end`; kNone when there is none.
size_t FirstWithin(const std::vector<size_t>& offsets, size_t from, size_t length, size_t end) {
    auto found = std::lower_bound(offsets.begin(), offsets.end(), from);
    // A match must fit entirely before end, so a close tag lying past the entry's end tag does not
    // count.
    if (found == offsets.end() || *found + length > end) return kNone;
    return *found;
}

// Where one element's start and end tags stand in the whole text.
struct ElementTags {
    ElementTags(const std::string& text, const std::string& tag)
        : open("<" + tag + ">"), close("</" + tag + ">"), opens(Occurrences(text, open)),
          closes(Occurrences(text, close)) {}
    std::string open, close;
    std::vector<size_t> opens, closes;
};

// GetElementText applied to the entry text [begin, end), found through the tag offsets.
std::string ElementIn(const std::string& text, const ElementTags& tags, size_t begin, size_t end) {
    const size_t open = FirstWithin(tags.opens, begin, tags.open.size(), end);
    if (open == kNone) return std::string();
    const size_t valueStart = open + tags.open.size();
    const size_t close = FirstWithin(tags.closes, valueStart, tags.close.size(), end);
    if (close == kNone) return std::string();
    return text.substr(valueStart, close - valueStart);
}

// Offsets of "<prefix>N>" tags by their number N, written as "%d" writes it.
using NumberedTags = std::unordered_map<unsigned, std::vector<size_t>>;

NumberedTags IndexNumberedTags(const std::string& text, const std::string& prefix) {
    NumberedTags tags;
    for (size_t at : Occurrences(text, prefix)) {
        size_t pos = at + prefix.size(), digits = 0;
        unsigned number = 0;
        // At most nine digits are read, which always fits in unsigned. A tenth digit then stands
        // where '>' is required, so such a tag is not indexed.
        while (pos < text.size() && digits < 9 && text[pos] >= '0' && text[pos] <= '9') {
            number = number * 10 + unsigned(text[pos++] - '0');
            ++digits;
        }
        // Only numbers written as "%d" writes them count: "<tp0>" and "<tp12>" are indexed,
        // "<tp07>" is not, and the root "<tp>" has no digits and is ignored.
        const bool canonical = digits == 1 || (digits > 1 && text[at + prefix.size()] != '0');
        if (canonical && pos < text.size() && text[pos] == '>') tags[number].push_back(at);
    }
    return tags;
}

std::string EntryTag(const char* prefix, unsigned number) {
    return prefix + std::to_string(number) + ">";
}

bool HasCharacterOf(const std::u16string& text, const std::u16string& characters) {
    return std::any_of(text.begin(), text.end(), [&](char16_t unit) {
        // Code units below 0x20 and 0x7F are the control characters, rejected alongside the given
        // ones.
        return unit < 0x20 || unit == 0x7F || characters.find(unit) != std::u16string::npos;
    });
}

}  // namespace

void ParseTemplateCatalogue(const std::string& text, TemplateMap& versions, TemplateMap& addresses) {
    const NumberedTags opens = IndexNumberedTags(text, "<tp"), closes = IndexNumberedTags(text, "</tp");
    const ElementTags names(text, "name"), versionTags(text, "version"), urls(text, "url");
    for (unsigned number = 0;; ++number) {
        const auto open = opens.find(number), close = closes.find(number);
        if (open == opens.end() || close == closes.end()) return;
        // Only the first start tag of a number is used, and its entry ends at the first matching
        // end tag after it.
        const size_t begin = open->second.front() + EntryTag("<tp", number).size();
        const size_t end = FirstWithin(close->second, begin, EntryTag("</tp", number).size(), text.size());
        if (end == kNone) return;
        const std::string name = ElementIn(text, names, begin, end);
        if (name.empty()) continue;
        const std::string version = ElementIn(text, versionTags, begin, end);
        if (version.empty()) continue;
        versions.emplace(name, version);
        const std::string address = ElementIn(text, urls, begin, end);
        if (!address.empty()) addresses.emplace(name, address);
    }
}

std::string BuildTemplateCatalogue(const TemplateMap& versions) {
    // Names and versions are inserted without escaping, which is why the usability checks below
    // exclude '<' and '>'.
    std::string text = "<?xml version=\"1.0\" encoding=\"gb2312\"?><tp>";
    unsigned number = 0;
    for (const auto& [name, version] : versions) {
        text += EntryTag("<tp", number) + "<name>" + name + "</name><version>" + version + "</version>" +
                EntryTag("</tp", number);
        ++number;
    }
    return text + "</tp>";
}

bool IsUsableTemplateName(const std::string& name) {
    std::u16string wide;
    // Conversion to UTF-16 fails for bytes that are not text in the ANSI code page, so such names
    // are refused before the character check.
    if (name.empty() || name == "." || name == ".." || !plat::text::AnsiToUtf16(name, wide)) return false;
    return !HasCharacterOf(wide, u"/\\<>");
}

bool IsUsableTemplateVersion(const std::string& version) {
    std::u16string wide;
    return plat::text::AnsiToUtf16(version, wide) && !HasCharacterOf(wide, u"<>");
}
