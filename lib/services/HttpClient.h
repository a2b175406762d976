// The library's one-request HTTP object over the library's shared session and cookie store.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class HttpClient {
public:
    HttpClient();

    // method 1 = GET, 0 = POST. Returns 1 (status 200, answer read), -1 (connection, request, send
    // or status failure), 0 (null or unparsable URL, unknown method).
    int SendRequest(int method, const char16_t* url, const char16_t* data, bool encode,
                    std::u16string& answer);

    std::u16string m_postHeaders;
    std::u16string m_extraHeaders;
    unsigned m_openFlags = 0;
    std::vector<std::u16string> m_headerLines;
};

// Form-URL encoding of a byte string: ASCII letters and digits unchanged, white space to "+",
// every other byte to "%XX".
std::string FormEncode(const std::string& bytes);
