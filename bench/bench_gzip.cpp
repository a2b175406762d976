// The program's gzip answer decoder against zlib's own gzip readers, on one stream of about 10 MB
// made by the gzip tool. Bytes per second count decoded bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "http/GzipDecoder.h"

namespace {

// 10 MiB of packed data. The plain text is sized from this in Stream.
constexpr size_t kPackedTarget = 10u << 20;

// Pages like the marketplace's: markup around varied names and numbers, about 5:1 under gzip.
std::string PageLikeText(size_t length) {
    // Mixed ASCII and non-ASCII byte sequences, picked at random per row.
    static const char* const kWords[] = {
        "shop", "item", "price", "design", "module", "layout", "banner", "category", "picture",
        "\xB5\xEA\xC6\xCC", "\xC9\xE8\xBC\xC6", "\xC9\xCC\xC6\xB7", "\xB7\xD6\xC0\xE0", "new",
        "sale", "colour", "size", "free", "post", "limited"};
    std::string text;
    text.reserve(length + 256);
    // A xorshift generator with shifts 13, 17 and 5 and a fixed nonzero start, so every run builds
    // the same text.
    uint32_t state = 0x9E3779B9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // Whole rows are appended, so the text can end up to one row past length; the extra 256 bytes
    // reserved cover that.
    while (text.size() < length) {
        text += "<tr class=\"row\"><td><a href=\"/item.htm?id=";
        // Item ids stay below 100,000,000. The sku is a full 32-bit number with 0 to 999 appended.
        text += std::to_string(next() % 100000000);
        text += "\" data-sku=\"";
        text += std::to_string(next()) + std::to_string(next() % 1000);
        text += "\">";
        // Between 2 and 7 words per row.
        for (int w = int(next() % 6) + 2; w > 0; --w) {
            text += kWords[next() % std::size(kWords)];
            text += ' ';
        }
        text += "</a></td><td>";
        // Cents are not zero-padded, so 7 cents prints as ".7".
        text += std::to_string(next() % 100000) + "." + std::to_string(next() % 100);
        text += "</td></tr>\n";
    }
    return text;
}

// Binary mode, so the packed bytes reach memory unchanged.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds the temporary folder, the .gz path, the packed bytes in memory and the plain size that
// every benchmark checks its output against.
struct Stream {
    std::string folder;
    std::string packedPath;
    std::string packed;
    size_t plainSize = 0;

    // Failure to make the folder or to run gzip aborts, since no benchmark can run without the
    // stream.
    Stream() {
        char pattern[] = "/tmp/ornavel-bench-gzip-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder = pattern;
        const std::string plainPath = folder + "/page.html";
        // Enough text for a packed stream of about the target size.
        std::string plain = PageLikeText(kPackedTarget * 21 / 4);
        std::ofstream(plainPath, std::ios::binary) << plain;
        plainSize = plain.size();
        packedPath = plainPath + ".gz";
        // The shell runs this command; both paths are single-quoted and derive from the mkdtemp
        // pattern.
        const std::string command = "gzip -c '" + plainPath + "' > '" + packedPath + "'";
        if (std::system(command.c_str()) != 0)
            std::abort();
        packed = ReadAll(packedPath);
    }
    ~Stream() { std::filesystem::remove_all(folder); }
};

const Stream& TheStream() {
    // A function-local static, built on first use so that setup stays outside the timed loops and
    // is destroyed, folder included, at exit.
    static const Stream stream;
    return stream;
}

void BM_CGzipDecoder(benchmark::State& state) {
    const Stream& stream = TheStream();
    for (auto _ : state) {
        std::string output;
        // Only the output size is checked, against the known plain size.
        CGzipDecoder::Decode(stream.packed.data(), stream.packed.size(), output);
        if (output.size() != stream.plainSize)
            state.SkipWithError("wrong output size");
        benchmark::DoNotOptimize(output.data());
    }
    // Counts plain bytes, so the rates of the three benchmarks compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.plainSize));
    state.counters["packed_MB"] = double(stream.packed.size()) / (1 << 20);
}

// zlib's gzip wrapper inside inflate (window bits 31), straight into a buffer of the known size:
// the most favourable way to use zlib for this.
void BM_ZlibInflateGzip(benchmark::State& state) {
    const Stream& stream = TheStream();
    for (auto _ : state) {
        // Sized in advance, so inflate writes in place and the string never grows.
        std::string output(stream.plainSize, '\0');
        z_stream z{};
        // 31 is a 15-bit window plus 16, which makes inflate expect a gzip header and trailer.
        inflateInit2(&z, 31);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.packed.data()));
        z.avail_in = uInt(stream.packed.size());
        z.next_out = reinterpret_cast<Bytef*>(&output[0]);
        z.avail_out = uInt(output.size());
        int result;
        // For the single-member stream gzip writes, the first call returns Z_STREAM_END with no
        // input left and the loop stops. Any other result also ends it.
        while ((result = inflate(&z, Z_NO_FLUSH)) == Z_STREAM_END && z.avail_in > 0)
            inflateReset(&z);  // next member
        if (z.total_out != stream.plainSize)
            state.SkipWithError("wrong output size");
        inflateEnd(&z);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.plainSize));
}

// zlib's file reader, reading the stream from a file in the page cache.
void BM_ZlibGzread(benchmark::State& state) {
    const Stream& stream = TheStream();
    for (auto _ : state) {
        std::string output(stream.plainSize, '\0');
        gzFile file = gzopen(stream.packedPath.c_str(), "rb");
        // A 128 KiB read buffer for the file.
        gzbuffer(file, 128 * 1024);
        // gzread returns the number of bytes decoded, or -1 on error; either way it is compared
        // with the plain size.
        const int read = gzread(file, &output[0], unsigned(output.size()));
        gzclose(file);
        if (read != int(stream.plainSize))
            state.SkipWithError("wrong output size");
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.plainSize));
}

BENCHMARK(BM_CGzipDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibGzread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
