/*
 * Percent-encodes bytes for form bodies: ASCII letters and digits pass as they are, chosen bytes
 * become '+', and every other byte becomes %XX in upper-case hex. Encode turns space and the
 * whitespace controls into '+', while EncodeKeepingLineEnds turns only space into '+', so a CR LF
 * stays %0D%0A.
 */
#include "platform/form.h"

namespace plat::form {
namespace {

bool IsAsciiAlphanumeric(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

// '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
bool IsWhiteSpace(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

bool IsBlank(unsigned char byte) { return byte == ' '; }

std::string EncodeBytes(const std::string& bytes, bool (*becomesPlus)(unsigned char)) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiAlphanumeric(byte)) {
            encoded += c;
        } else if (becomesPlus(byte)) {
            encoded += '+';
        } else {
            encoded += '%';
            // High nibble first: the byte 0xE9 gives "%E9", and even '-' (0x2D) becomes "%2D".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace

std::string Encode(const std::string& bytes) { return EncodeBytes(bytes, IsWhiteSpace); }

std::string EncodeKeepingLineEnds(const std::string& bytes) { return EncodeBytes(bytes, IsBlank); }

}  // namespace plat::form
