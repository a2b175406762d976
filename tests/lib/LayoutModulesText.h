// Test helper: module lists written as "region:prototype/id" words, e.g. "main:3/201 sub:6/0".
#pragma once
#include <sstream>
#include <string>

#include "PageLayout.h"

// Wide and Narrow copy each code unit unchanged, so they are meant for ASCII text only.
inline std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
inline std::string Narrow(const std::u16string& ascii) { return std::string(ascii.begin(), ascii.end()); }

// Each word is split at its first ':' and first '/'; for example, "sub:6/0" gives region sub,
// prototype 6 and id 0. Every word must contain both signs. The first LayoutModule member is set
// to 0 for each module.
inline LayoutSection SectionOf(const std::string& id, const std::string& prototypeId, const std::string& words) {
    LayoutSection section;
    section.id = Wide(id);
    section.prototypeId = Wide(prototypeId);
    std::istringstream in(words);
    std::string word;
    while (in >> word) {
        size_t colon = word.find(':'), slash = word.find('/');
        section.modules.push_back(LayoutModule{0, Wide(word.substr(colon + 1, slash - colon - 1)),
                                               Wide(word.substr(slash + 1)), Wide(word.substr(0, colon))});
    }
    return section;
}

// This undoes SectionOf: words are joined by single spaces, and an empty module list gives "".
inline std::string WordsOf(const LayoutSection& section) {
    std::string words;
    for (const LayoutModule& m : section.modules) {
        if (!words.empty()) words += ' ';
        words += Narrow(m.region) + ":" + Narrow(m.prototypeId) + "/" + Narrow(m.id);
    }
    return words;
}
