// printf-style formatting of wide (UTF-16) text, as the library's log lines need it.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstddef>
#include <string>
#include <type_traits>

// One argument of a format: an integer (any integral type), wide text or narrow (ANSI) text. Other
// types do not compile.
class FormatArg {
public:
    enum class Kind { None, Signed, Unsigned, WideText, NarrowText };

    FormatArg() = default;
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    FormatArg(T value)
        : m_kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          m_integer(static_cast<unsigned long long>(value)) {}
    FormatArg(const char16_t* text) : m_kind(Kind::WideText), m_wide(text) {}
    FormatArg(const char* text) : m_kind(Kind::NarrowText), m_narrow(text) {}

    Kind GetKind() const { return m_kind; }
    // The integer's bits, sign-extended from its own type.
    unsigned long long Bits() const { return m_integer; }
    const char16_t* Wide() const { return m_wide; }
    const char* Narrow() const { return m_narrow; }

private:
    Kind m_kind = Kind::None;
    unsigned long long m_integer = 0;
    const char16_t* m_wide = nullptr;
    const char* m_narrow = nullptr;
};

// Conversions: %d %i %u %x %X %c (an integer, read as int, or long / long long with l / ll), %s and
// %ls (wide text), %hs and %S (narrow text, ANSI), %%. Flags '-' and '0' and a field width are
// honoured. Returns false for any other conversion, a missing argument or one of the wrong kind;
// `out` is then unspecified.
bool FormatWide(std::u16string& out, const char16_t* format, const FormatArg* args, size_t count);
