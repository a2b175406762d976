// Code pages: the process ANSI code page (GBK unless ORNAVEL_CODEPAGE names another), and
// conversions between it, UTF-16 and UTF-8.
#pragma once
#include <string>

namespace plat::text {

// Name of the process ANSI code page as iconv knows it ("GBK" by default).
const std::string& AnsiCodePage();

// Each conversion returns false when the input holds a sequence that cannot be converted; `out`
// then holds the conversion with every such sequence replaced by '?' (U+003F), so callers that
// ignore the result still get a usable text.
bool AnsiToUtf16(const std::string& ansi, std::u16string& out);
bool Utf16ToAnsi(const std::u16string& wide, std::string& out);
bool Utf8ToUtf16(const std::string& utf8, std::u16string& out);
bool Utf16ToUtf8(const std::u16string& wide, std::string& out);
bool AnsiToUtf8(const std::string& ansi, std::string& out);
bool Utf8ToAnsi(const std::string& utf8, std::string& out);

// Convenience forms that ignore the result.
std::u16string AnsiToUtf16(const std::string& ansi);
std::string Utf16ToAnsi(const std::u16string& wide);
std::u16string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const std::u16string& wide);
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);

// Lower-cases each UTF-16 code unit on its own (as the Windows wide lower-casing does); the length
// never changes, so positions in the lower-cased copy are positions in the original.
char16_t LowerUnit(char16_t unit);
std::u16string LowerUnits(const std::u16string& wide);
// Upper-cases one UTF-16 code unit on its own (the case folding file names are compared with).
char16_t UpperUnit(char16_t unit);
// Lower-cases ASCII letters of a multibyte text only (bytes of multibyte characters unchanged).
std::string LowerAscii(const std::string& bytes);

}  // namespace plat::text
