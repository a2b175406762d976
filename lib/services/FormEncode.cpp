#include "HttpClient.h"

#include <algorithm>

namespace {

bool IsAsciiAlphanumeric(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

bool IsWhiteSpace(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

}  // namespace

std::string FormEncode(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiAlphanumeric(byte)) {
            encoded += c;
        } else if (IsWhiteSpace(byte)) {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string FormEncodePairs(const std::string& body) {
    std::string encoded;
    encoded.reserve(body.size() * 3);
    size_t partStart = 0;
    for (;;) {
        const size_t partEnd = std::min(body.find('&', partStart), body.size());
        const std::string part = body.substr(partStart, partEnd - partStart);
        // The name and its "=" stay as they are; a part without "=" is all value.
        const size_t equals = part.find('=');
        const size_t valueStart = equals == std::string::npos ? 0 : equals + 1;
        encoded += part.substr(0, valueStart);
        encoded += FormEncode(part.substr(valueStart));
        if (partEnd == body.size())
            return encoded;
        encoded += '&';
        partStart = partEnd + 1;
    }
}
