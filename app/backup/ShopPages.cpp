// Scanning the marketplace pages a backup reads.
#include "backup/ShopPages.h"

#include <cstdlib>

#include "platform/text.h"
#include "publisher/TextHelpers.h"
#include "regex/Regex.h"

namespace {

// One pass over the design page's content, in document order: section starts, layout elements,
// regions, module marks (<b>) and addressed modules (div with data-uri).
const char kLayoutTokens[] =
    R"re(id="(hd|bd|ft)-simple")re"
    R"re(|class="[^"]*J_TLayout[^"]*"\s+data-id="(\d+)"\s+data-prototypeid="(\d+)")re"
    R"re(|data-modules="([^"]+)")re"
    R"re(|<b\s[^>]*data-id="(\d+)"\s+data-prototypeid="(\d+)")re"
    R"re(|data-id="(\d+)"\s+data-prototypeid="(\d+)"\s+data-uri="([^"]*)")re";

// Requires the form with id J_Save. Each input in it gives a (name, value) pair in page order,
// with the value HTML-unescaped and the name as written; the pattern only matches inputs whose
// name comes before their value.
bool ReadSaveForm(const std::string& page, CPageLayout& layout) {
    static const CRegex kForm(R"re((?s)<form\s[^>]*id=["']?J_Save["']?[^>]*>(.*?)</form>)re");
    static const CRegex kInput(R"re(<input\s[^>]*name=["']?([^"'\s>]+)["']?\s[^>]*value=["']?([^"']*)["']?)re");
    CRegexMatch form;
    if (!kForm.Match(page, 0, form)) return false;
    const std::string body = form.Group(page, 1);
    for (const CRegexMatch& input : kInput.AllMatches(body))
        layout.formFields.emplace_back(input.Group(body, 1), HtmlUnescape(input.Group(body, 2)));
    return true;
}

// Codes below 0x80 are appended as single bytes without conversion. Others are encoded as UTF-8
// and then converted; for example, 0xE9 becomes the two bytes 0xC3 0xA9 before Utf8ToAnsi.
void AppendCodePoint(unsigned long code, std::string& out, const std::string& reference) {
    std::string utf8;
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (code >> 12));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (code >> 18));
        utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
    std::string ansi;
    if (plat::text::Utf8ToAnsi(utf8, ansi))
        out += ansi;
    else
        out += reference;  // a character GBK cannot write stays a reference, as a browser would take it
}

// The character a "&...;" reference at `at` stands for, appended to `out`; the length of the
// reference, or 0 when there is none at `at`.
size_t ReadReference(const std::string& text, size_t at, std::string& out) {
    // Named references are tried first, so "&#39;" is resolved here before the numeric path is
    // reached.
    static const std::pair<const char*, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}};
    for (const auto& [name, character] : kNamed) {
        const size_t length = std::char_traits<char>::length(name);
        if (text.compare(at, length, name) == 0) {
            out += character;
            return length;
        }
    }
    if (text.compare(at, 2, "&#") != 0) return 0;
    const size_t end = text.find(';', at);
    // A ';' must follow within 10 characters of the '&', with something between "&#" and ';'.
    // Otherwise 0 is returned and the caller copies the '&' as text.
    if (end == std::string::npos || end - at > 10 || end == at + 2) return 0;
    const bool hex = text[at + 2] == 'x' || text[at + 2] == 'X';
    const std::string digits = text.substr(at + (hex ? 3 : 2), end - at - (hex ? 3 : 2));
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return 0;
    // For example, "&#x41;" is hex with digits "41", giving code 0x41; 'A' is appended and 6 is
    // returned.
    const unsigned long code = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    // Zero and values beyond the last Unicode code point (0x10FFFF) are left as text.
    if (code == 0 || code > 0x10FFFF) return 0;
    AppendCodePoint(code, out, text.substr(at, end + 1 - at));
    return end + 1 - at;
}

std::string ModuleText(const CLayoutModule& module) { return "{id:" + module.id + ",pid:" + module.prototypeId + "}"; }

std::string SectionText(const CLayoutSection& section) {
    std::string text = "{id:" + section.id + ",pid:" + section.prototypeId;
    for (size_t i = 0; i < section.modules.size(); ++i) {
        // Consecutive modules of one region share one bracket. Modules in regions main, main, side
        // give "{id:S,pid:P,main:[{..},{..}],side:[{..}]}".
        const bool runStarts = i == 0 || section.modules[i - 1].region != section.modules[i].region;
        if (runStarts) text += (i == 0 ? "," : "],") + section.modules[i].region + ":[";
        else text += ",";
        text += ModuleText(section.modules[i]);
    }
    // A section without modules gives just "{id:S,pid:P}".
    if (!section.modules.empty()) text += "]";
    return text + "}";
}

}  // namespace

bool ReadDesignLayout(const std::string& page, CPageLayout& layout, std::vector<CPageModule>& modules) {
    static const CRegex kTokens(kLayoutTokens);
    CPageLayout read;
    std::vector<CPageModule> found;
    if (!ReadSaveForm(page, read)) return false;
    std::string region;
    // Tokens come in document order, so each layout element, region and module attaches to the
    // latest section start.
    for (const CRegexMatch& token : kTokens.AllMatches(page)) {
        if (token.TookPart(1)) {
            read.sections.push_back(CLayoutSection{token.Group(page, 1), "", "", {}});
            // Each section starts in region "main" until a data-modules token names another
            // region.
            region = "main";
        } else if (read.sections.empty()) {
            continue;  // nothing of the layout before the first section
        } else if (token.TookPart(2)) {
            read.sections.back().id = token.Group(page, 2);
            read.sections.back().prototypeId = token.Group(page, 3);
        } else if (token.TookPart(4)) {
            region = token.Group(page, 4);
        } else if (token.TookPart(5)) {
            read.sections.back().modules.push_back(CLayoutModule{token.Group(page, 5), token.Group(page, 6), region});
        } else {
            // An addressed module records the key of its enclosing section and the current region,
            // with its edit address unescaped.
            found.push_back(CPageModule{token.Group(page, 7), token.Group(page, 8), read.sections.back().key, region,
                                        HtmlUnescape(token.Group(page, 9))});
        }
    }
    static const char* const kKeys[] = {"hd", "bd", "ft"};
    // Only the sections hd, bd and ft, in that order and each with an id, are accepted. layout and
    // modules are assigned only on success.
    if (read.sections.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (read.sections[i].key != kKeys[i] || read.sections[i].id.empty()) return false;
    layout = std::move(read);
    modules = std::move(found);
    return true;
}

std::string LayoutText(const CPageLayout& layout) {
    std::string text = "{";
    for (size_t i = 0; i < layout.sections.size(); ++i)
        text += (i ? "," : "") + layout.sections[i].key + ":[" + SectionText(layout.sections[i]) + "]";
    return text + "}";
}

std::string LayoutSaveBody(const CPageLayout& layout, const std::string& token) {
    std::string body;
    for (const auto& [name, value] : layout.formFields)
        body += (body.empty() ? "" : "&") + name + "=" + UrlEncode(name == "_tb_token_" ? token : value);
    return body + "&layout=" + UrlEncode(LayoutText(layout));
}

bool ReadModuleEditorCode(const std::string& page, std::string& code) {
    static const CRegex kSummary(R"re((?s)<textarea\s[^>]*name=["']?summary["']?[^>]*>(.*?)</textarea>)re");
    CRegexMatch match;
    if (!kSummary.Match(page, 0, match)) return false;
    // Takes the contents of the textarea named summary, unescaped, as the module's code.
    code = HtmlUnescape(match.Group(page, 1));
    return true;
}

std::vector<CSavedCategory> ReadCategoryTree(const std::string& page) {
    static const CRegex kEntry(
        R"re((?s)<li\s[^>]*class="([^"]*)"[^>]*data-id="(\d+)"[^>]*>(.*?)</li>)re");
    static const CRegex kPicture(R"re(<img\s[^>]*class="cat-img"[^>]*src="([^"]*)")re");
    static const CRegex kName(R"re((?s)<span\s[^>]*class="cat-name"[^>]*>(.*?)</span>)re");
    std::vector<CSavedCategory> tree;
    for (const CRegexMatch& entry : kEntry.AllMatches(page)) {
        // Padding with spaces lets find match whole class names only.
        const std::string classes = " " + entry.Group(page, 1) + " ";
        const bool top = classes.find(" cat-sup ") != std::string::npos;
        const bool sub = classes.find(" cat-sub ") != std::string::npos;
        if (!top && !sub) continue;
        const std::string inner = entry.Group(page, 3);
        CSavedCategory category;
        category.id = entry.Group(page, 2);
        category.pictureUrl = HtmlUnescape(kPicture.FirstGroup(inner));
        category.name = HtmlUnescape(kName.FirstGroup(inner));
        if (top)
            tree.push_back(std::move(category));
        else if (!tree.empty())
            tree.back().subs.push_back(std::move(category));
    }
    return tree;
}

std::vector<std::string> ReadProductIds(const std::string& page) {
    // Ids are returned in page order, and duplicates are kept.
    static const CRegex kRow(R"re(<input\s[^>]*name=["']?productID["']?[^>]*value=["']?(\d+))re");
    std::vector<std::string> ids;
    for (const CRegexMatch& row : kRow.AllMatches(page)) ids.push_back(row.Group(page, 1));
    return ids;
}

std::vector<CListedPicture> ReadPictureListing(const std::string& page) {
    static const CRegex kEntry(
        R"re(check  hidden ' data-id='(\w+)'[^>]*?data-name='([^']*)'[^>]*>\s*<img\s[^>]*src='([^']*)')re");
    std::vector<CListedPicture> pictures;
    // The name and the src are unescaped; the id is kept as it is.
    for (const CRegexMatch& entry : kEntry.AllMatches(page))
        pictures.push_back(CListedPicture{entry.Group(page, 1), HtmlUnescape(entry.Group(page, 2)),
                                          HtmlUnescape(entry.Group(page, 3))});
    return pictures;
}

std::string HtmlUnescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // References that are unknown or malformed are copied unchanged, one character at a time.
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '&') {
            const size_t length = ReadReference(text, at, out);
            if (length) {
                at += length;
                continue;
            }
        }
        out += text[at++];
    }
    return out;
}
