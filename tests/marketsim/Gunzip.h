// Decoding a gzip body the way a client does, to check what the server sent.
#pragma once
#include <zlib.h>

#include <string>

namespace marketsim_test {

struct Inflated {
    std::string bytes;       // what decoded before the stream ended or broke off
    bool whole = false;      // one complete gzip member and nothing after it
};

inline Inflated Inflate(const std::string& compressed) {
    Inflated result;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return result;
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    result.whole = status == Z_STREAM_END && stream.avail_in == 0;
    result.bytes = out;
    inflateEnd(&stream);
    return result;
}

// The decoded body, or a marker text when it is not one complete gzip stream.
inline std::string Gunzip(const std::string& compressed) {
    const Inflated inflated = Inflate(compressed);
    return inflated.whole ? inflated.bytes : "<not one complete gzip stream>";
}

}  // namespace marketsim_test
