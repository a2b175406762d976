/*
 * Form-encodes byte strings for request bodies. FormEncode hands the bytes to the platform
 * encoder. FormEncodePairs splits a "&"-joined body into parts and keeps each name with its "="
 * unchanged. It encodes only the value, so "a=b c&d" becomes "a=b+c&d".
 */
#include "HttpClient.h"

#include <algorithm>

#include "platform/form.h"

std::string FormEncode(const std::string& bytes) { return plat::form::Encode(bytes); }

std::string FormEncodePairs(const std::string& body) {
    std::string encoded;
    encoded.reserve(body.size() * 3);
    size_t partStart = 0;
    for (;;) {
        // std::min turns npos into body.size(), so the last part ends at the end of the body.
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
