// Expected request bodies kept as fixture files (tests/fixtures/<folder>/<name>.body). Lines end
// in CR LF on the wire and in LF in the file; "%BOUNDARY%" stands for the multipart boundary and
// "%FILE%" for the bytes of the file the request carries.
#pragma once
#include <fstream>
#include <iterator>
#include <string>

inline std::string ExpectedBody(const std::string& fixture, const std::string& boundary,
                                const std::string& fileBytes = std::string()) {
    std::ifstream in(std::string(ORNAVEL_FIXTURES) + "/" + fixture, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string body;
    for (const char c : text) body += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto replaceAll = [&body](const std::string& marker, const std::string& with) {
        for (size_t at = body.find(marker); at != std::string::npos; at = body.find(marker, at + with.size()))
            body.replace(at, marker.size(), with);
    };
    replaceAll("%BOUNDARY%", boundary);
    // Last: the file's bytes may hold anything, markers included.
    replaceAll("%FILE%", fileBytes);
    return body;
}
