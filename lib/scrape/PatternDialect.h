// The library's pattern dialect and the scraping operations built on it.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Next segment of text up to the delimiter; see the implementation for the exact loop rules.
std::u16string SplitNext(const std::u16string& text, size_t& position, const std::u16string& delimiter);
// First non-blank text between tags.
std::optional<std::u16string> FirstTextRun(const std::u16string& fragment);
// Group texts of the first match, or of every match when `all`.
bool CollectGroups(const std::u16string& text, const std::u16string& pattern,
                   std::vector<std::u16string>& groups, bool all);
bool AttributeValue(const std::u16string& tagText, const std::u16string& name, std::u16string& value);
bool ProductIdOfCell(const std::u16string& cell, std::u16string& value);
bool ParseForms(const std::u16string& page, std::vector<std::pair<std::u16string, std::u16string>>& pairs);
