#include "marketsim/PageText.h"

#include <iconv.h>

#include <cerrno>
#include <functional>

namespace marketsim {
namespace {

// What to write for a sequence the conversion cannot take; returns how many input bytes it covers.
using Replacement = std::function<std::size_t(const char* at, std::size_t left, std::string& out)>;

// One iconv conversion, closed when it goes out of scope.
class Conversion {
public:
    Conversion(const char* to, const char* from) : m_descriptor(iconv_open(to, from)) {}
    ~Conversion() {
        if (Opened()) iconv_close(m_descriptor);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    bool Opened() const { return m_descriptor != reinterpret_cast<iconv_t>(-1); }

    std::string Run(const std::string& text, const Replacement& replace) {
        std::string out;
        char chunk[4096];
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        while (inLeft > 0) {
            char* written = chunk;
            std::size_t room = sizeof chunk;
            const std::size_t result = iconv(m_descriptor, &in, &inLeft, &written, &room);
            const int error = errno;
            out.append(chunk, static_cast<std::size_t>(written - chunk));
            if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
            // EILSEQ: a sequence that cannot be converted; EINVAL: one cut off at the end.
            const std::size_t skipped = replace(in, inLeft, out);
            in += skipped;
            inLeft -= skipped;
            iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_descriptor;
};

std::string Convert(const char* to, const char* from, const std::string& text, const Replacement& replace) {
    Conversion conversion(to, from);
    if (!conversion.Opened()) return std::string(text.empty() ? 0 : 1, '?');
    return conversion.Run(text, replace);
}

// Length of the UTF-8 sequence at `at` (1 for a stray byte) and its code point; 0 as the code
// point when the sequence is malformed.
std::size_t Utf8Sequence(const char* at, std::size_t left, unsigned long& codePoint) {
    const unsigned char lead = static_cast<unsigned char>(at[0]);
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4 : 1;
    codePoint = 0;
    if (length == 1 || length > left) return 1;
    unsigned long value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char trail = static_cast<unsigned char>(at[k]);
        if ((trail & 0xC0) != 0x80) return 1;
        value = (value << 6) | (trail & 0x3F);
    }
    codePoint = value;
    return length;
}

std::size_t QuestionMarkForUtf8(const char* at, std::size_t left, std::string& out) {
    unsigned long codePoint = 0;
    out += '?';
    return Utf8Sequence(at, left, codePoint);
}

std::size_t ReferenceForUtf8(const char* at, std::size_t left, std::string& out) {
    unsigned long codePoint = 0;
    const std::size_t length = Utf8Sequence(at, left, codePoint);
    out += codePoint == 0 ? std::string("?") : "&#" + std::to_string(codePoint) + ";";
    return length;
}

// A GBK character is a lead byte 0x81..0xFE and a trail byte 0x40..0xFE other than 0x7F; an
// unknown one is replaced whole, a stray byte alone.
std::size_t QuestionMarkForGbk(const char* at, std::size_t left, std::string& out) {
    out += '?';
    const unsigned char lead = static_cast<unsigned char>(at[0]);
    if (left < 2 || lead < 0x81 || lead > 0xFE) return 1;
    const unsigned char trail = static_cast<unsigned char>(at[1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

}  // namespace

std::string Gbk(const std::string& utf8) {
    return Convert("GBK", "UTF-8", utf8, QuestionMarkForUtf8);
}

std::string GbkWithCharacterReferences(const std::string& utf8) {
    return Convert("GBK", "UTF-8", utf8, ReferenceForUtf8);
}

std::string Utf8FromGbk(const std::string& gbk) {
    return Convert("UTF-8", "GBK", gbk, QuestionMarkForGbk);
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace marketsim
