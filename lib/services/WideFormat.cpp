/*
 * Expands a printf-style UTF-16 format into `out`, one FormatArg per conversion, in order.
 * FormatWide copies plain characters and turns %% into %. For each other conversion,
 * ReadConversion parses the flags, width and length letters, FormatOne checks the argument's kind
 * and renders it, and Pad fits it to the width. An unknown letter, a kind mismatch or a missing
 * argument ends the call with false, and `out` keeps what was already written.
 */
#include "WideFormat.h"

#include <cstdint>

#include "platform/text.h"

namespace {

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    size_t width = 0;
    int longs = 0;            // count of 'l'
    bool narrowText = false;  // 'h' or 'S'
    char16_t type = 0;
};

// Text as long as the width or longer goes out untouched. Left alignment wins over '0', and zeros
// pad only numbers, so "%05s" still pads with spaces. Example: "-42" at width 5 with '0' gives a
// fill of 2 and becomes "-0042", sign first.
void Pad(std::u16string& out, const std::u16string& text, const Conversion& conversion, bool numeric) {
    if (text.size() >= conversion.width) {
        out += text;
        return;
    }
    const size_t fill = conversion.width - text.size();
    if (conversion.leftAlign) {
        out += text;
        out.append(fill, u' ');
    } else if (conversion.zeroPad && numeric) {
        // Zeros go after the sign.
        const size_t signLength = !text.empty() && text[0] == u'-' ? 1 : 0;
        out += text.substr(0, signLength);
        out.append(fill, u'0');
        out += text.substr(signLength);
    } else {
        out.append(fill, u' ');
        out += text;
    }
}

// Digits are produced least significant first and inserted at the front. The do-while makes 0
// yield "0", not an empty string. Example: 255 in base 16 gives "f", then "ff".
std::u16string Digits(unsigned long long value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(digits[value % base]));
        value /= base;
    } while (value != 0);
    return text;
}

// Reads flags, width and length modifiers after '%'; `p` is left on the conversion letter.
Conversion ReadConversion(const char16_t*& p) {
    Conversion conversion;
    for (;; ++p) {
        if (*p == u'-')
            conversion.leftAlign = true;
        else if (*p == u'0')
            conversion.zeroPad = true;
        else
            break;
    }
    while (*p >= u'0' && *p <= u'9') conversion.width = conversion.width * 10 + size_t(*p++ - u'0');
    // 'l' and 'h' may come in any number and any order. "%ls" stays wide text, since only 'h' or
    // the letter 'S' selects narrow text.
    for (;; ++p) {
        if (*p == u'l')
            ++conversion.longs;
        else if (*p == u'h')
            conversion.narrowText = true;
        else
            break;
    }
    conversion.type = *p;
    if (conversion.type == u'S') conversion.narrowText = true;
    return conversion;
}

bool IsInteger(const FormatArg& arg) {
    return arg.GetKind() == FormatArg::Kind::Signed || arg.GetKind() == FormatArg::Kind::Unsigned;
}

// The integer as the length modifiers read it: 32 bits without 'l', 64 with one or two.
long long SignedValue(const FormatArg& arg, int longs) {
    // With no 'l', only the low 32 bits count, so all-ones low bits print as -1 with %d.
    return longs >= 1 ? static_cast<long long>(arg.Bits()) : static_cast<int>(arg.Bits());
}

unsigned long long UnsignedValue(const FormatArg& arg, int longs) {
    return longs >= 1 ? arg.Bits() : static_cast<unsigned>(arg.Bits());
}

bool FormatText(std::u16string& out, const Conversion& conversion, const FormatArg& arg) {
    if (conversion.narrowText) {
        if (arg.GetKind() != FormatArg::Kind::NarrowText) return false;
        // A null pointer prints "(null)" instead of failing. Narrow text is converted from the
        // ANSI code page before padding.
        Pad(out, arg.Narrow() ? plat::text::AnsiToUtf16(arg.Narrow()) : u"(null)", conversion, false);
    } else {
        if (arg.GetKind() != FormatArg::Kind::WideText) return false;
        Pad(out, arg.Wide() ? std::u16string(arg.Wide()) : u"(null)", conversion, false);
    }
    return true;
}

bool FormatOne(std::u16string& out, const Conversion& conversion, const FormatArg& arg) {
    switch (conversion.type) {
    case u'd':
    case u'i': {
        if (!IsInteger(arg)) return false;
        const long long value = SignedValue(arg, conversion.longs);
        // Negating in unsigned arithmetic keeps the most negative 64-bit value from overflowing,
        // because its magnitude 2^63 still fits.
        const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                       : static_cast<unsigned long long>(value);
        Pad(out, (value < 0 ? u"-" : u"") + Digits(magnitude, 10, false), conversion, true);
        return true;
    }
    case u'u':
    case u'x':
    case u'X':
        if (!IsInteger(arg)) return false;
        Pad(out, Digits(UnsignedValue(arg, conversion.longs), conversion.type == u'u' ? 10 : 16,
                        conversion.type == u'X'),
            conversion, true);
        return true;
    case u'c':
        if (!IsInteger(arg)) return false;
        Pad(out, std::u16string(1, char16_t(arg.Bits())), conversion, false);
        return true;
    case u's':
    case u'S':
        return FormatText(out, conversion, arg);
    default:
        return false;
    }
}

}  // namespace

bool FormatWide(std::u16string& out, const char16_t* format, const FormatArg* args, size_t count) {
    out.clear();
    if (!format) return false;
    size_t next = 0;
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        const Conversion conversion = ReadConversion(p);
        // One argument is consumed per conversion. A conversion with no argument left fails the
        // call, and leftover arguments are ignored. A trailing lone '%' also fails here.
        if (next == count || !FormatOne(out, conversion, args[next++])) return false;
    }
    return true;
}
