// The template catalogue "tpVersion.xml", as the vendor's server gives it and as it is kept in the
// template folder: GB2312/GBK text holding numbered entries "<tp0>" ... "</tp0>", "<tp1>" ..., each
// with the elements "name", "version" and (from the server) "url". Read by literal search.
#pragma once
#include <map>
#include <string>

// Template name -> text, in plain byte order of the names.
using TemplateMap = std::map<std::string, std::string>;

// Reads entries numbered 0, 1, 2, ... until a number has no entry (start tag, then its end tag
// after it). An entry without a name or version is skipped and the count goes on. The first entry
// of a name counts; an address is kept only when the entry has one. Takes time in proportion to
// the text, however many entries it holds.
void ParseTemplateCatalogue(const std::string& text, TemplateMap& versions, TemplateMap& addresses);

// The catalogue file's text for these versions: the XML declaration, "<tp>", one entry per
// template in name order (numbered from 0, name and version only), "</tp>"; no line breaks.
std::string BuildTemplateCatalogue(const TemplateMap& versions);

// A template's name is the name of its folder in the template folder, and both texts go back
// into the catalogue: a name that is empty, "." or "..", holds a separator, a control character,
// '<' or '>', or is not text in the ANSI code page, and a version with a control character, '<'
// or '>', are not taken from the server.
bool IsUsableTemplateName(const std::string& name);
bool IsUsableTemplateVersion(const std::string& version);
