// The library's one-request HTTP object over the library's shared session and cookie store.
// Constructed on the caller's stack for one request and discarded.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstddef>
#include <string>
#include <vector>

class HttpClient {
public:
    HttpClient();

    // method 1 = GET, 0 = POST. data is the POST body (ignored for GET); with `encode`, each value
    // of a body of name=value pairs joined by "&" is form-encoded here, unless the body is markup
    // (starts with "<"). Returns 1 (status 200, answer read), -1 (connection, request, send or
    // status failure; traced), 0 (null or unusable URL, unknown method). `answer` is replaced only
    // by a non-empty 200 answer.
    int SendRequest(int method, const char16_t* url, const char16_t* data, bool encode,
                    std::u16string& answer);

    // Header block sent with every POST.
    std::u16string m_postHeaders;
    // Header block added to every request, when not empty.
    std::u16string m_extraHeaders;
    // Request flags (plat::net::Flag) added to the open-request flags.
    unsigned m_openFlags = 0;
    // Header lines added to the next request only.
    std::vector<std::u16string> m_headerLines;
};

// Form-URL encoding of a byte string: ASCII letters and digits unchanged, white space to "+",
// every other byte to "%XX" (upper-case hexadecimal).
std::string FormEncode(const std::string& bytes);

// Encodes the value of each name=value pair of a "&"-joined body; a pair with an empty value
// stays "name=".
std::string FormEncodePairs(const std::string& body);
