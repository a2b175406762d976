// Decodes a gzip answer held in memory (one or more members); passes non-gzip input through.
#pragma once
#include <cstddef>
#include <string>

class CGzipDecoder {
public:
    // Decodes the whole input. On damage the output keeps what was decoded before it.
    static std::string Decode(const char* data, size_t length);
};
