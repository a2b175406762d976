#include "WideFormat.h"

#include <cstdint>

#include "platform/text.h"

namespace {

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    size_t width = 0;
};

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

std::u16string Digits(unsigned long long value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(digits[value % base]));
        value /= base;
    } while (value != 0);
    return text;
}

}  // namespace

bool FormatWide(std::u16string& out, const char16_t* format, va_list args) {
    out.clear();
    if (!format)
        return false;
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
        Conversion conversion;
        for (;; ++p) {
            if (*p == u'-')
                conversion.leftAlign = true;
            else if (*p == u'0')
                conversion.zeroPad = true;
            else
                break;
        }
        while (*p >= u'0' && *p <= u'9')
            conversion.width = conversion.width * 10 + size_t(*p++ - u'0');
        int longs = 0;
        bool narrowText = false;
        for (;; ++p) {
            if (*p == u'l')
                ++longs;
            else if (*p == u'h')
                narrowText = true;
            else
                break;
        }
        switch (*p) {
        case u'd':
        case u'i': {
            const long long value = longs >= 2   ? va_arg(args, long long)
                                    : longs == 1 ? va_arg(args, long)
                                                 : va_arg(args, int);
            const unsigned long long magnitude =
                value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                          : static_cast<unsigned long long>(value);
            Pad(out, (value < 0 ? u"-" : u"") + Digits(magnitude, 10, false), conversion, true);
            break;
        }
        case u'u':
        case u'x':
        case u'X': {
            const unsigned long long value = longs >= 2   ? va_arg(args, unsigned long long)
                                             : longs == 1 ? va_arg(args, unsigned long)
                                                          : va_arg(args, unsigned);
            Pad(out, Digits(value, *p == u'u' ? 10 : 16, *p == u'X'), conversion, true);
            break;
        }
        case u'c':
            Pad(out, std::u16string(1, char16_t(va_arg(args, int))), conversion, false);
            break;
        case u'S':
            narrowText = true;
            [[fallthrough]];
        case u's':
            if (narrowText) {
                const char* text = va_arg(args, const char*);
                Pad(out, text ? plat::text::AnsiToUtf16(text) : u"(null)", conversion, false);
            } else {
                const char16_t* text = va_arg(args, const char16_t*);
                Pad(out, text ? std::u16string(text) : u"(null)", conversion, false);
            }
            break;
        default:
            return false;
        }
    }
    return true;
}
