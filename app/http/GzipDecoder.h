// Decodes a gzip answer held in memory: one or more RFC 1952 members over zlib's raw inflate, with
// the CRC of each member checked. Input without the gzip signature is passed through unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CGzipDecoder {
public:
    enum class Status {
        Complete,   // every member decoded and checked, or the input passed through
        Damaged,    // bad header, bad data, CRC mismatch or truncated input: output ends there
        TooLarge,   // the output would exceed the limit: output holds the first `maxOutput` bytes
    };

    // Decodes the whole input into `output` (replacing its content). Never throws; on damage the
    // output keeps what was decoded before it.
    static Status Decode(const char* data, size_t length, std::string& output,
                         size_t maxOutput = SIZE_MAX);

    // Convenience form for callers that take whatever could be decoded.
    static std::string Decode(const char* data, size_t length);

    // Input is fed to zlib in windows of this size; a full output grows by at least this much.
    static constexpr size_t kWindowBytes = 131072;
};
