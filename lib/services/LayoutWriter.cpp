// The layout writer: read the design page's layout, change the body section, save it.
#include "LayoutWriter.h"

#include <algorithm>

#include <platform/text.h>

#include "DesignPageDocument.h"
#include "Endpoints.h"
#include "HttpClient.h"
#include "PatternDialect.h"

namespace {

// Method codes as HttpClient::SendRequest takes them: 1 is GET, 0 is POST.
constexpr int kGet = 1;
constexpr int kPost = 0;

using Tree = DesignPageDocument::Tree;
using Node = htmlcxx::HTML::Node;

// This is a substring test on the whole class attribute. "x J_TLayout y" matches, and so does any
// longer class name containing the text.
bool ClassContains(const Node& node, const char* part) {
    return node.attribute("class").second.find(part) != std::string::npos;
}

// Iterator just past the subtree of `position`.
Tree::iterator SubtreeEnd(Tree::iterator position) {
    // skip_children makes the next increment step over the descendants, landing on the next node
    // outside the subtree.
    position.skip_children();
    ++position;
    return position;
}

void AppendRegionModules(Tree::iterator region, int ordinal, const std::u16string& regionName,
                         LayoutSection& section) {
    // The increment comes first, so the region element itself is skipped and every descendant is
    // visited in document order.
    for (Tree::iterator it = region, stop = SubtreeEnd(region); ++it != stop;) {
        if (!it->isTag() || it->tagName() != "b") continue;
        auto id = it->attribute("data-id");
        auto prototype = it->attribute("data-prototypeid");
        // A "b" element lacking either attribute is not a module and is left out.
        if (!id.first || !prototype.first) continue;
        section.modules.push_back(LayoutModule{ordinal, plat::text::AnsiToUtf16(prototype.second),
                                               plat::text::AnsiToUtf16(id.second), regionName});
    }
}

// One section: its first J_TLayout element gives the section's ids, its J_TRegion elements the
// modules. A section without a layout element stays empty.
void FillSection(Tree::iterator sectionElement, LayoutSection& section) {
    // Resets the section first, so a section without a layout element does not keep modules from
    // an earlier fill.
    section = LayoutSection{};
    Tree::iterator stop = SubtreeEnd(sectionElement);
    Tree::iterator layout = sectionElement;
    for (++layout; layout != stop; ++layout) {
        if (layout->isTag() && layout->tagName() == "div" && ClassContains(*layout, "J_TLayout")) break;
    }
    if (layout == stop) return;
    // A missing attribute gives an empty id rather than a failure.
    section.id = plat::text::AnsiToUtf16(layout->attribute("data-id").second);
    section.prototypeId = plat::text::AnsiToUtf16(layout->attribute("data-prototypeid").second);

    // The ordinal counts every J_TRegion inside the layout from 0, named or not. All modules of
    // one region share it.
    int ordinal = 0;
    std::u16string regionName;
    for (Tree::iterator it = layout, layoutEnd = SubtreeEnd(layout); ++it != layoutEnd;) {
        if (!it->isTag() || it->tagName() != "div" || !ClassContains(*it, "J_TRegion")) continue;
        // A region without a name keeps the name of the region before it.
        auto name = it->attribute("data-modules");
        // For example, regions named "main", unnamed, then "side" give the names "main", "main",
        // "side".
        if (name.first) regionName = plat::text::AnsiToUtf16(name.second);
        AppendRegionModules(it, ordinal, regionName, section);
        ++ordinal;
    }
}

void AppendModuleText(const LayoutModule& module, std::u16string& text) {
    // For example, id 12 with prototype 3 gives "{id:12,pid:3}".
    text += u"{id:" + module.id + u",pid:" + module.prototypeId + u"}";
}

// Head and foot list every module under the region name of their first module.
std::u16string SingleRegionText(const LayoutSection& section) {
    std::u16string text;
    for (size_t i = 0; i < section.modules.size(); ++i) {
        // Every module goes under the first module's region name. Modules in regions r1 then r2
        // give "r1:[{id:1,pid:2},{id:4,pid:5}]".
        if (i == 0) text += section.modules[i].region + u":[";
        else text += u",";
        AppendModuleText(section.modules[i], text);
    }
    if (!text.empty()) text += u"]";
    return text;
}

// The body lists its modules in runs of equal region name; a name may come back in a later run.
std::u16string RunsText(const LayoutSection& section) {
    std::u16string text;
    const std::vector<LayoutModule>& modules = section.modules;
    for (size_t i = 0; i < modules.size(); ++i) {
        // A new run starts whenever the region name changes. Regions main, main, sub, main give
        // "main:[a,b],sub:[c],main:[d]".
        bool runStart = i == 0 || modules[i].region != modules[i - 1].region;
        if (runStart) {
            if (i != 0) text += u"],";
            text += modules[i].region + u":[";
        } else {
            text += u",";
        }
        AppendModuleText(modules[i], text);
    }
    if (!text.empty()) text += u"]";
    return text;
}

// A section without modules is written as its ids alone, so the text stays well formed.
std::u16string SectionText(const LayoutSection& section, const std::u16string& regions) {
    // For example, "{id:5,pid:2,main:[...]}", or "{id:5,pid:2}" with no modules.
    std::u16string text = u"{id:" + section.id + u",pid:" + section.prototypeId;
    if (!regions.empty()) text += u"," + regions;
    return text + u"}";
}

std::u16string EncodeValue(const std::u16string& value) {
    // The UTF-16 value becomes ANSI bytes, is encoded, and is widened back. The encoded text is
    // ASCII, so the widening loses nothing.
    return plat::text::AnsiToUtf16(FormEncode(plat::text::Utf16ToAnsi(value)));
}

bool InRegion(const LayoutModule& module, const std::u16string& region) { return module.region == region; }

}  // namespace

int ReadLayoutSections(const DesignPageDocument& document, PageLayout& layout) {
    const Tree& tree = document.Elements();
    // The first node is the parser's document node, as in DesignPageDocument, so the search starts
    // after it.
    Tree::iterator it = tree.begin();
    if (it == tree.end()) return 0;
    Tree::iterator content = tree.end();
    for (++it; it != tree.end(); ++it) {
        // Takes the first element with id "content" anywhere in the page.
        if (it->isTag() && it->attribute("id").second == "content") {
            content = it;
            break;
        }
    }
    if (content == tree.end()) return 0;

    Tree::iterator stop = SubtreeEnd(content);
    it = content;
    ++it;
    while (it != stop) {
        if (!it->isTag() || !ClassContains(*it, "section")) {
            ++it;
            continue;
        }
        std::string id = it->attribute("id").second;
        // Only the three known section ids are filled. Any other section is stepped over whole.
        LayoutSection* target = id == "hd-simple" ? &layout.head
                                : id == "bd-simple" ? &layout.body
                                : id == "ft-simple" ? &layout.foot : nullptr;
        if (target) FillSection(it, *target);
        // Success means reaching the foot section. A head or body filled without a foot section
        // still returns 0, and sections after the foot are not looked at.
        if (target == &layout.foot) return 1;
        // A section's subtree is never searched for further sections.
        it = SubtreeEnd(it);
    }
    return 0;
}

int ParseLayoutPage(const std::u16string& page, PageLayout& layout) {
    // Returns -1 for an empty page and 0 when ParseForms fails. layout.fields changes only when
    // ParseForms succeeds.
    if (page.empty()) return -1;
    SaveFormFields fields;
    if (!ParseForms(page, fields)) return 0;
    layout.fields = std::move(fields);
    DesignPageDocument document(page);
    return ReadLayoutSections(document, layout);
}

int ReadLayout(const std::u16string& designUrl, PageLayout& layout) {
    std::u16string page;
    HttpClient client;
    // Any failed request or empty page is -1, apart from the 0 that ParseLayoutPage gives for an
    // unreadable page.
    if (client.SendRequest(kGet, designUrl.c_str(), nullptr, true, page) != 1 || page.empty()) return -1;
    return ParseLayoutPage(page, layout);
}

std::u16string BuildLayoutText(const LayoutSection& head, const LayoutSection& body,
                               const LayoutSection& foot) {
    // The sections appear in a fixed order: head, body, foot. Only the body is written in runs.
    return u"{hd:[" + SectionText(head, SingleRegionText(head)) + u"],bd:[" +
           SectionText(body, RunsText(body)) + u"],ft:[" + SectionText(foot, SingleRegionText(foot)) +
           u"]}";
}

std::u16string LayoutSaveBody(const SaveFormFields& fields, const LayoutSection& head,
                              const LayoutSection& body, const LayoutSection& foot) {
    // Every value is encoded whole, however long: a layout cut short would lose modules.
    std::u16string text;
    // Names are sent unencoded and values encoded. With no fields the body starts with "&layout=".
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) text += u"&";
        text += fields[i].first + u"=" + EncodeValue(fields[i].second);
    }
    text += u"&layout=" + EncodeValue(BuildLayoutText(head, body, foot));
    return text;
}

int SaveLayout(const SaveFormFields& fields, const LayoutSection& head, const LayoutSection& body,
               const LayoutSection& foot) {
    std::u16string text = LayoutSaveBody(fields, head, body, foot);
    std::u16string url = endpoints::DesignRoot() + u"/jsonResult.htm";
    std::u16string answer;
    HttpClient client;
    // Encoding is off because every value is already encoded. Success is judged by the
    // confirmation text alone, since `answer` stays empty on any failure.
    client.SendRequest(kPost, url.c_str(), text.c_str(), false, answer);
    // The confirmation may open the answer: position 0 counts as found.
    return answer.find(u"操作成功") != std::u16string::npos ? 1 : 0;
}

int InsertModule(LayoutSection& section, const std::u16string& prototypeId, const std::u16string& region,
                 size_t position) {
    // A new module has id "0". Its ordinal is taken from a neighbour of the same region when there
    // is one.
    LayoutModule added{0, prototypeId, u"0", region};
    std::vector<LayoutModule>& modules = section.modules;
    size_t seen = 0;
    size_t lastOfRegion = modules.size();
    // The position counts only this region's modules. With region modules at list indices 1, 3 and
    // 4: position 1 inserts before index 3 with that module's ordinal, position 3 goes after index
    // 4, and position 4 returns 0.
    for (size_t i = 0; i < modules.size(); ++i) {
        if (!InRegion(modules[i], region)) continue;
        if (seen == position) {
            added.regionOrdinal = modules[i].regionOrdinal;
            modules.insert(modules.begin() + i, added);
            return 1;
        }
        ++seen;
        lastOfRegion = i;
    }
    if (position != seen) return 0;
    // A region with no modules yet gets the new module at the end of the whole list, with ordinal
    // 0.
    if (seen == 0) {
        modules.push_back(added);
    } else {
        added.regionOrdinal = modules[lastOfRegion].regionOrdinal;
        modules.insert(modules.begin() + lastOfRegion + 1, added);
    }
    return 1;
}

int RemoveCustomModules(LayoutSection& section, const std::u16string& region) {
    auto& modules = section.modules;
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [&](const LayoutModule& m) {
                                     return InRegion(m, region) && m.prototypeId == kCustomPrototype;
                                 }),
                  modules.end());
    return 1;
}

int PromoteCustomModule(LayoutSection& body, const std::u16string& region) {
    std::vector<LayoutModule>& modules = body.modules;
    size_t found = modules.size();
    // Searches from the back for the last custom module of the region.
    for (size_t i = modules.size(); i-- > 0;) {
        if (InRegion(modules[i], region) && modules[i].prototypeId == kCustomPrototype) {
            found = i;
            break;
        }
    }
    // With no custom module in the region, one is inserted as the region's first module and 1 is
    // returned.
    if (found == modules.size()) {
        InsertModule(body, kCustomPrototype, region, 0);
        return 1;
    }
    // Returns 0 when the module already opens its run: it is the list's first module, or the
    // module before it belongs to another region.
    if (found == 0 || !InRegion(modules[found - 1], region)) return 0;

    size_t runStart = found;
    while (runStart > 0 && InRegion(modules[runStart - 1], region)) --runStart;
    // Moves the custom module to the start of its run and shifts the run's other modules back one
    // place, turning [a, b, custom] into [custom, a, b].
    std::rotate(modules.begin() + runStart, modules.begin() + found, modules.begin() + found + 1);
    return 2;
}

bool AddCustomModuleToLayout(const std::u16string& designUrl, bool sub) {
    if (designUrl.empty()) return false;
    PageLayout layout;
    if (ReadLayout(designUrl, layout) != 1) return false;
    int change = PromoteCustomModule(layout.body, RegionName(sub));
    // A result of 0 means the layout is already in order. That counts as success with no save.
    if (change == 0) return true;
    return SaveLayout(layout.fields, layout.head, layout.body, layout.foot) == 1;
}

bool AddProtoSixModuleToLayout(const std::u16string& designUrl, bool sub) {
    if (designUrl.empty()) return false;
    PageLayout layout;
    if (ReadLayout(designUrl, layout) != 1) return false;
    const std::u16string region = RegionName(sub);
    for (const LayoutModule& module : layout.body.modules) {
        // A region that already has such a module is not changed and nothing is saved.
        if (InRegion(module, region) && module.prototypeId == kProtoSix) return false;
    }
    // The new module goes in as the region's first module.
    if (InsertModule(layout.body, kProtoSix, region, 0) != 1) return false;
    return SaveLayout(layout.fields, layout.head, layout.body, layout.foot) == 1;
}
