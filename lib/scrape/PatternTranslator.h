// Rewrites a pattern of the library's dialect as a PCRE2 expression with the same meaning.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>

// `dialect` is the pattern as matched, i.e. already lower-cased. The result is compiled with '.'
// matching line breaks and without case folding (the text is lower-cased instead). Dialect group n
// (braces, counted from 0) becomes PCRE2 group n + 1; no other group of the result captures.
// Returns false when the pattern is not well formed.
bool TranslatePattern(const std::u16string& dialect, std::u16string& expression);
