// printf-style formatting of wide (UTF-16) text, as the library's log lines need it.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstdarg>
#include <string>

// Conversions: %d %i %u %x %X %c (int, or long / long long with l / ll), %s and %ls (const
// char16_t*), %hs and %S (const char*, ANSI), %%. Flags '-' and '0' and a field width are
// honoured. Returns false for any other conversion; `out` is then unspecified.
bool FormatWide(std::u16string& out, const char16_t* format, va_list args);
