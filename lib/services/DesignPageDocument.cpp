// One design page parsed once; module content looked up through an index built in the same pass.
#include "DesignPageDocument.h"

#include <algorithm>

#include <platform/text.h>

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

std::string Attribute(const htmlcxx::HTML::Node& node, const char* name, bool& present) {
    auto found = node.attribute(name);
    present = found.first;
    return found.second;
}

}  // namespace

DesignPageDocument::DesignPageDocument(const std::u16string& page) {
    m_ansi = plat::text::Utf16ToAnsi(page);
    m_parser.parseTree(m_ansi);
    m_tree = &const_cast<Tree&>(m_parser.getTree());
    IndexElements();
}

void DesignPageDocument::IndexElements() {
    // The tree's first node is the parser's own document node, not an element of the page.
    Tree::iterator it = m_tree->begin();
    if (it == m_tree->end()) return;
    for (++it; it != m_tree->end(); ++it) {
        if (!it->isTag()) continue;
        it->parseAttributes();
        m_elements.push_back(it);
    }

    // A module's custom area is the first "custom-area" element after the module's own element,
    // wherever it sits; one backward pass answers that for every element.
    m_nextCustomArea.assign(m_elements.size(), kNone);
    size_t next = kNone;
    for (size_t i = m_elements.size(); i-- > 0;) {
        m_nextCustomArea[i] = next;
        if (m_elements[i]->attribute("class").second == "custom-area") next = i;
    }

    for (size_t i = 0; i < m_elements.size(); ++i) {
        const htmlcxx::HTML::Node& node = *m_elements[i];
        if (node.tagName() != "div") continue;
        bool hasId = false, hasPrototype = false, hasUri = false;
        std::string id = Attribute(node, "data-id", hasId);
        std::string prototype = Attribute(node, "data-prototypeid", hasPrototype);
        std::string uri = Attribute(node, "data-uri", hasUri);
        if (hasId && hasPrototype && hasUri) {
            // The first element of a module wins, as a walk in document order would find it.
            m_moduleIndex.emplace(std::make_tuple(std::move(id), std::move(prototype), std::move(uri)), i);
        }
    }
}

int DesignPageDocument::ReadModuleContent(const PageModule& module, std::u16string& content) const {
    if (Empty()) return -1;
    auto found = m_moduleIndex.find(std::make_tuple(plat::text::Utf16ToAnsi(module.id),
                                                    plat::text::Utf16ToAnsi(module.prototypeId),
                                                    plat::text::Utf16ToAnsi(module.uri)));
    if (found == m_moduleIndex.end()) return 0;
    size_t area = m_nextCustomArea[found->second];
    if (area == kNone || area + 1 >= m_elements.size()) return 0;

    const htmlcxx::HTML::Node& first = *m_elements[area + 1];
    if (first.tagName() != "span") {
        size_t offset = std::min<size_t>(first.offset(), m_ansi.size());
        size_t length = std::min<size_t>(first.length(), m_ansi.size() - offset);
        content = plat::text::AnsiToUtf16(m_ansi.substr(offset, length));
        return 1;
    }
    // The service puts a placeholder span into a module that has no content yet.
    if (first.attribute("class").second == "moduleBodyInfo") {
        content.clear();
        return 1;
    }
    return 0;
}
