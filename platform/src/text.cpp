// Code-page conversions over iconv, and per-code-unit lower-casing.
#include "platform/text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plat::text {
namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
// Naming the host byte order lets converted bytes be copied straight into char16_t storage, and
// iconv writes no byte-order mark for an explicit LE/BE name.
const char kUtf16[] = "UTF-16BE";
#else
const char kUtf16[] = "UTF-16LE";
#endif
const char kUtf8[] = "UTF-8";
// Used when ORNAVEL_CODEPAGE is unset, empty or unknown to iconv.
const char kDefaultCodePage[] = "GBK";

// Only a–z change, so names compare without regard to case while other bytes stay as they are.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Only the conversion from `name` into UTF-8 is probed.
bool IconvKnows(const std::string& name) {
    iconv_t probe = iconv_open(kUtf8, name.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(probe);
    return true;
}

std::string ChooseCodePage() {
    const char* named = std::getenv("ORNAVEL_CODEPAGE");
    if (!named || !*named) return kDefaultCodePage;
    std::string name = named;
    // Windows code-page numbers ("936") are accepted as iconv's "CP936".
    if (name.find_first_not_of("0123456789") == std::string::npos) name = "CP" + name;
    return IconvKnows(name) ? name : kDefaultCodePage;
}

// Lead bytes of the double-byte code pages, whose trail bytes may look like ASCII letters.
enum class LeadBytes { None, Range81FE, ShiftJis };

// Names are matched exactly after upper-casing, so "gbk" counts as GBK; an unlisted code page gets
// None, and LowerAscii then lowers every A–Z byte.
LeadBytes LeadBytesOf(const std::string& codePage) {
    std::string name = UpperAscii(codePage);
    for (const char* dbcs : {"GBK", "CP936", "GB2312", "GB18030", "EUC-CN", "BIG5", "CP950",
                             "BIG5-HKSCS", "BIG5HKSCS", "CP949", "UHC", "EUC-KR", "EUC-JP"}) {
        if (name == dbcs) return LeadBytes::Range81FE;
    }
    for (const char* sjis : {"SJIS", "SHIFT_JIS", "SHIFT-JIS", "CP932", "SJIS-WIN", "SJIS-OPEN"}) {
        if (name == sjis) return LeadBytes::ShiftJis;
    }
    return LeadBytes::None;
}

bool IsLeadByte(unsigned char byte) {
    // Computed once, on first use; AnsiCodePage does not change for the life of the process.
    static const LeadBytes kind = LeadBytesOf(AnsiCodePage());
    switch (kind) {
    case LeadBytes::Range81FE:
        return byte >= 0x81 && byte <= 0xFE;
    case LeadBytes::ShiftJis:
        // Bytes 0xA1–0xDF are single-byte half-width katakana in Shift_JIS, so they are not lead
        // bytes.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    default:
        return false;
    }
}

enum class Encoding { Ansi, Utf8, Utf16 };

const char* IconvName(Encoding encoding) {
    switch (encoding) {
    case Encoding::Ansi:
        // The string behind this pointer is never destroyed, so the pointer stays valid for
        // iconv_open.
        return AnsiCodePage().c_str();
    case Encoding::Utf8:
        return kUtf8;
    default:
        return kUtf16;
    }
}

// iconv descriptors keep conversion state, so each thread keeps its own, opened on first use.
class DescriptorCache {
public:
    // kNone is iconv_open's failure value, so an unopened slot and a failed open look alike, and a
    // failed open is retried on the next Get.
    DescriptorCache() { m_slots.fill(kNone); }
    ~DescriptorCache() {
        for (iconv_t slot : m_slots)
            if (slot != kNone) iconv_close(slot);
    }
    iconv_t Get(Encoding from, Encoding to) {
        // Ansi=0, Utf8=1, Utf16=2, so each of the nine pairs has its own slot. Example: Utf8 to
        // Utf16 uses slot 1*3+2 = 5.
        iconv_t& slot = m_slots[static_cast<int>(from) * 3 + static_cast<int>(to)];
        // iconv_open takes the target encoding first, then the source.
        if (slot == kNone) slot = iconv_open(IconvName(to), IconvName(from));
        return slot;
    }
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

private:
    std::array<iconv_t, 9> m_slots;
};

iconv_t Descriptor(Encoding from, Encoding to) {
    // Each thread's cache is destroyed at thread exit, closing that thread's descriptors.
    thread_local DescriptorCache cache;
    return cache.Get(from, to);
}

// Bytes of the input sequence at `at` that could not be converted, so it is replaced as a whole.
size_t BadSequenceLength(Encoding from, const unsigned char* at, size_t left) {
    if (from == Encoding::Utf16) {
        if (left >= 4) {
            char16_t first, second;
            std::memcpy(&first, at, 2);
            std::memcpy(&second, at + 2, 2);
            // A whole surrogate pair counts as one character, so a character the target lacks
            // becomes one '?' rather than two.
            if (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF) return 4;
        }
        // One UTF-16 unit, or the odd byte left at the end.
        return left >= 2 ? 2 : left;
    }
    // A lead byte followed by a plausible trail byte is replaced together with it. Example: 0x81
    // 0x30 skips only one byte, since 0x30 is below 0x40.
    if (from == Encoding::Ansi && left >= 2 && IsLeadByte(at[0]) && at[1] >= 0x40 && at[1] != 0x7F &&
        at[1] != 0xFF)
        return 2;
    // UTF-8 input is skipped one byte at a time, so a broken multi-byte sequence can yield several
    // '?'.
    return 1;
}

// Converts `length` bytes; each sequence that cannot be converted becomes '?' in the target.
bool Convert(Encoding from, Encoding to, const char* input, size_t length, std::string& out) {
    // Cleared first so no earlier content survives; an empty input is clean and leaves `out`
    // empty.
    out.clear();
    if (length == 0) return true;
    std::string question;
    // '?' is written in the target's form: two host-order bytes for UTF-16, one byte otherwise.
    if (to == Encoding::Utf16) {
        char16_t unit = u'?';
        question.assign(reinterpret_cast<const char*>(&unit), 2);
    } else {
        question = "?";
    }
    iconv_t cd = Descriptor(from, to);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter at all: nothing can be converted.
        out = question;
        // Without a converter the output is a single '?', whatever the input length.
        return false;
    }
    // Resets shift state left by an earlier call, since the descriptor is shared by all calls on
    // this thread.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    bool clean = true;
    // Starts at four output bytes per input byte plus 16. Example: 10 input bytes give 56, and the
    // buffer doubles on E2BIG.
    std::string buffer(length * 4 + 16, '\0');
    size_t used = 0;
    char* in = const_cast<char*>(input);
    size_t inLeft = length;
    while (inLeft > 0) {
        char* outPtr = &buffer[used];
        size_t outLeft = buffer.size() - used;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // iconv advances the output even when it fails, so the used count is taken from what is
        // left after every call.
        used = buffer.size() - outLeft;
        if (result != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // EILSEQ: an invalid or unmappable sequence; EINVAL: a sequence cut off at the end.
        clean = false;
        // Makes room before writing the replacement; otherwise memcpy could run past the buffer.
        if (buffer.size() - used < question.size()) buffer.resize(buffer.size() * 2);
        std::memcpy(&buffer[used], question.data(), question.size());
        used += question.size();
        // A sequence cut off at the end drops all remaining input behind one '?'. Example: UTF-8
        // ending in a lone 0xE4 gives a trailing '?'.
        size_t skip = errno == EINVAL
                          ? inLeft
                          : BadSequenceLength(from, reinterpret_cast<unsigned char*>(in), inLeft);
        in += skip;
        inLeft -= skip;
        // The converter is reset after a skip so the next bytes are not read with stale state.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    for (;;) {
        char* outPtr = &buffer[used];
        size_t outLeft = buffer.size() - used;
        // With no input, iconv writes any closing shift sequence; the loop grows the buffer until
        // that fits.
        size_t result = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        used = buffer.size() - outLeft;
        if (result != static_cast<size_t>(-1) || errno != E2BIG) break;
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(used);
    out.swap(buffer);
    return clean;
}

bool IsAscii(const std::string& bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

bool IsAscii(const std::u16string& wide) {
    for (char16_t c : wide)
        if (c >= 0x80) return false;
    return true;
}

bool ToWide(Encoding from, const std::string& bytes, std::u16string& out) {
    if (IsAscii(bytes)) {  // every supported code page is ASCII-compatible
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    std::string converted;
    bool clean = Convert(from, Encoding::Utf16, bytes.data(), bytes.size(), converted);
    // The converted bytes are host-order UTF-16, so their count halved is the number of units.
    out.assign(converted.size() / 2, u'\0');
    std::memcpy(&out[0], converted.data(), out.size() * 2);
    return clean;
}

bool FromWide(Encoding to, const std::u16string& wide, std::string& out) {
    if (IsAscii(wide)) {
        out.assign(wide.begin(), wide.end());
        return true;
    }
    // The input length is in bytes, two per unit.
    return Convert(Encoding::Utf16, to, reinterpret_cast<const char*>(wide.data()), wide.size() * 2,
                   out);
}

locale_t UnicodeLocale() {
    // The first locale name newlocale accepts is kept for the whole process; if none is accepted
    // the result is null, and the case functions then leave non-ASCII units unchanged.
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            locale_t made = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
            if (made) return made;
        }
        return static_cast<locale_t>(nullptr);
    }();
    return locale;
}

}  // namespace

// Chosen on the first call; later changes to ORNAVEL_CODEPAGE have no effect.
const std::string& AnsiCodePage() {
    // Never destroyed: worker threads may still convert while the process exits.
    static const std::string* const codePage = new std::string(ChooseCodePage());
    return *codePage;
}

// Returns false when any sequence was replaced by '?'; `out` is filled either way.
bool AnsiToUtf16(const std::string& ansi, std::u16string& out) {
    return ToWide(Encoding::Ansi, ansi, out);
}

bool Utf16ToAnsi(const std::u16string& wide, std::string& out) {
    return FromWide(Encoding::Ansi, wide, out);
}

bool Utf8ToUtf16(const std::string& utf8, std::u16string& out) {
    return ToWide(Encoding::Utf8, utf8, out);
}

bool Utf16ToUtf8(const std::u16string& wide, std::string& out) {
    return FromWide(Encoding::Utf8, wide, out);
}

// Converts directly between the two byte encodings, without a UTF-16 step.
bool AnsiToUtf8(const std::string& ansi, std::string& out) {
    if (IsAscii(ansi)) {
        out = ansi;
        return true;
    }
    return Convert(Encoding::Ansi, Encoding::Utf8, ansi.data(), ansi.size(), out);
}

bool Utf8ToAnsi(const std::string& utf8, std::string& out) {
    if (IsAscii(utf8)) {
        out = utf8;
        return true;
    }
    return Convert(Encoding::Utf8, Encoding::Ansi, utf8.data(), utf8.size(), out);
}

// These overloads drop the clean flag, so replaced sequences show only as '?'.
std::u16string AnsiToUtf16(const std::string& ansi) {
    std::u16string out;
    AnsiToUtf16(ansi, out);
    return out;
}

std::string Utf16ToAnsi(const std::u16string& wide) {
    std::string out;
    Utf16ToAnsi(wide, out);
    return out;
}

std::u16string Utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    Utf8ToUtf16(utf8, out);
    return out;
}

std::string Utf16ToUtf8(const std::u16string& wide) {
    std::string out;
    Utf16ToUtf8(wide, out);
    return out;
}

std::string AnsiToUtf8(const std::string& ansi) {
    std::string out;
    AnsiToUtf8(ansi, out);
    return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
    std::string out;
    Utf8ToAnsi(utf8, out);
    return out;
}

// Works on one unit at a time, so characters outside the BMP never change, and a lower case that
// needs two units leaves the unit as it was.
char16_t LowerUnit(char16_t unit) {
    if (unit < 0x80) return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;  // half of a pair: no case of its own
    locale_t locale = UnicodeLocale();
    if (!locale) return unit;
    wint_t lower = towlower_l(static_cast<wint_t>(unit), locale);
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : unit;
}

char16_t UpperUnit(char16_t unit) {
    if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
    locale_t locale = UnicodeLocale();
    if (!locale) return unit;
    wint_t upper = towupper_l(static_cast<wint_t>(unit), locale);
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

// Every unit maps to exactly one unit, so the length never changes.
std::u16string LowerUnits(const std::u16string& wide) {
    std::u16string out(wide);
    for (char16_t& unit : out) unit = LowerUnit(unit);
    return out;
}

// Walks bytes in the ANSI code page. Example in GBK: 0x81 0x41 stays as it is, though 0x41 is 'A'.
// A lead byte at the very end just ends the loop.
std::string LowerAscii(const std::string& bytes) {
    std::string out(bytes);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(c)) {
            ++i;  // the trail byte belongs to the character, whatever it looks like
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        }
    }
    return out;
}

}  // namespace plat::text
