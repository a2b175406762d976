// The gzip decoder on any answer body; and, for inputs whose first byte is odd, on the gzip form
// of the rest (window and level chosen by that byte), which must decode back to it.
#include <zlib.h>

#include <cstring>

#include "FuzzSupport.h"
#include "http/GzipDecoder.h"

namespace {

constexpr size_t kOutputLimit = 1 << 20;

// Servers compress with any window and level: the input's first byte picks them.
std::string Compress(const std::string& plain, uint8_t choice) {
    const int windowBits = 9 + (choice >> 1) % 7;
    const int level = (choice >> 4) % 10;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 16 + windowBits, 1 + (choice >> 1) % 9, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    std::string packed(deflateBound(&stream, plain.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_out = static_cast<uInt>(packed.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

void DecodeAny(const char* data, size_t size) {
    std::string output;
    const auto status = CGzipDecoder::Decode(data, size, output, kOutputLimit);
    fuzz::Require(output.size() <= kOutputLimit, "output within the limit");
    if (status == CGzipDecoder::Status::TooLarge) fuzz::Require(output.size() == kOutputLimit, "too large fills the limit");
    const bool gzip = size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f && static_cast<unsigned char>(data[1]) == 0x8b;
    if (!gzip && status == CGzipDecoder::Status::Complete)
        fuzz::Require(output.size() == size && std::memcmp(output.data(), data, size) == 0, "plain input passes through");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    DecodeAny(bytes, size);
    if (size > 0 && (data[0] & 1)) {
        const std::string plain(bytes + 1, size - 1);
        const std::string packed = Compress(plain, data[0]);
        std::string output;
        const auto status = CGzipDecoder::Decode(packed.data(), packed.size(), output, kOutputLimit);
        fuzz::Require(status == CGzipDecoder::Status::Complete && output == plain, "gzip round trip");
        // A member cut short is damage, never a complete answer.
        if (packed.size() > 1) {
            const auto cut = CGzipDecoder::Decode(packed.data(), packed.size() - 1 - plain.size() % 8, output, kOutputLimit);
            fuzz::Require(cut != CGzipDecoder::Status::Complete, "truncated member is not complete");
        }
    }
    return 0;
}
