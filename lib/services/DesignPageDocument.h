// One design page parsed once into an element tree, for reading its layout and the content of
// many modules without parsing the page again per module.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <htmlcxx/html/ParserDom.h>

#include "DesignPage.h"

class DesignPageDocument {
public:
    using Tree = tree<htmlcxx::HTML::Node>;

    // Converts the page to the ANSI code page and parses it; attributes of every element are parsed
    // here too. Any text is accepted: unclosed tags, stray end tags, bytes that are not GBK.
    explicit DesignPageDocument(const std::u16string& page);
    DesignPageDocument(const DesignPageDocument&) = delete;
    DesignPageDocument& operator=(const DesignPageDocument&) = delete;

    bool Empty() const { return m_ansi.empty(); }

    // Content of one module: 1 with the content (empty when the module has none yet), 0 not found,
    // -1 empty page.
    int ReadModuleContent(const PageModule& module, std::u16string& content) const;

    // The parsed tree (attributes already parsed) and the ANSI text its offsets refer to.
    const Tree& Elements() const { return *m_tree; }
    const std::string& AnsiText() const { return m_ansi; }

private:
    void IndexElements();

    std::string m_ansi;
    htmlcxx::HTML::ParserDom m_parser;
    Tree* m_tree = nullptr;                                 // the parser's tree
    std::vector<Tree::iterator> m_elements;                 // element nodes in document order
    std::vector<size_t> m_nextCustomArea;                   // per element: first custom area after it
    std::map<std::tuple<std::string, std::string, std::string>, size_t> m_moduleIndex;  // first element
};
