#include "http/GzipDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char kMagic0 = 0x1F;
constexpr unsigned char kMagic1 = 0x8B;
constexpr int kMethodDeflate = 8;
constexpr unsigned kFlagHeaderCrc = 0x02;
constexpr unsigned kFlagExtra = 0x04;
constexpr unsigned kFlagName = 0x08;
constexpr unsigned kFlagComment = 0x10;
constexpr unsigned kFlagsReserved = 0xE0;
constexpr size_t kTrailerBytes = 8;  // CRC-32 and length, little-endian
// The size field is believed only up to this ratio to the input, so that a false field cannot make
// the decoder reserve memory out of proportion; more compressible answers regrow as they decode.
constexpr size_t kMaxReservedRatio = 32;

enum class Header { Member, NotGzip, Bad };

// Decodes members one after another straight into the caller's string. The string is grown
// geometrically ahead of the inflate position and cut to the decoded length at the end.
class MemberDecoder {
public:
    MemberDecoder(const unsigned char* in, size_t length, std::string& output, size_t maxOutput)
        : m_in(in), m_length(length), m_output(output), m_maxOutput(maxOutput) {}

    ~MemberDecoder() {
        if (m_streamReady)
            inflateEnd(&m_stream);
    }

    CGzipDecoder::Status Run() {
        CGzipDecoder::Status status;
        try {
            status = DecodeAll();
        } catch (const std::bad_alloc&) {
            status = CGzipDecoder::Status::Damaged;
        }
        m_output.resize(m_used);
        return status;
    }

private:
    CGzipDecoder::Status DecodeAll() {
        m_stream = z_stream();
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            return CGzipDecoder::Status::Damaged;
        m_streamReady = true;
        ReserveForSizeHint();

        for (bool first = true;; first = false) {
            if (!first && m_pos == m_length)
                return CGzipDecoder::Status::Complete;
            switch (ReadHeader()) {
            case Header::NotGzip:
                // An empty input, or bytes that are not a member (also after a member), are
                // taken as they are.
                return CopyRest();
            case Header::Bad:
                return CGzipDecoder::Status::Damaged;
            case Header::Member:
                break;
            }
            if (!first)
                inflateReset(&m_stream);
            const CGzipDecoder::Status status = InflateMember();
            if (status != CGzipDecoder::Status::Complete)
                return status;
        }
    }

    // The last four bytes of a gzip stream give the length of its last member, which is the whole
    // output for the usual one-member answer; reserving it (and one byte to see the end) avoids
    // regrowing the output.
    void ReserveForSizeHint() {
        if (m_length < 18 || m_in[0] != kMagic0 || m_in[1] != kMagic1)
            return;
        const size_t hint = ReadLittleEndian32(m_in + m_length - 4);
        if (hint / kMaxReservedRatio <= m_length)
            Grow(LimitedSize(hint + 1));
    }

    size_t LimitedSize(size_t size) const {
        // One byte beyond the limit tells a too-large output from one that fits exactly.
        return m_maxOutput == SIZE_MAX ? size : std::min(size, m_maxOutput + 1);
    }

    void Grow(size_t atLeast) {
        if (m_output.size() >= atLeast)
            return;
        m_output.resize(std::max(atLeast, LimitedSize(m_output.size() * 2)));
    }

    static size_t ReadLittleEndian32(const unsigned char* p) {
        return size_t(p[0]) | size_t(p[1]) << 8 | size_t(p[2]) << 16 | size_t(p[3]) << 24;
    }

    int NextByte() { return m_pos < m_length ? m_in[m_pos++] : -1; }

    // Reads one member header. Bytes that do not start with the two-byte signature are not a
    // member, a lone first signature byte at the end included.
    Header ReadHeader() {
        if (m_length - m_pos < 2 || m_in[m_pos] != kMagic0 || m_in[m_pos + 1] != kMagic1)
            return Header::NotGzip;
        m_pos += 2;
        const int method = NextByte();
        const int flags = NextByte();
        if (method != kMethodDeflate || flags < 0 || (unsigned(flags) & kFlagsReserved) != 0)
            return Header::Bad;
        // Modification time, extra flags, operating system.
        if (m_length - m_pos < 6)
            return Header::Bad;
        m_pos += 6;
        if (flags & kFlagExtra) {
            const int low = NextByte();
            const int high = NextByte();
            if (high < 0)
                return Header::Bad;
            const size_t extraLength = size_t(low) | size_t(high) << 8;
            if (m_length - m_pos < extraLength)
                return Header::Bad;
            m_pos += extraLength;
        }
        for (unsigned textFlag : {kFlagName, kFlagComment}) {
            if (!(flags & textFlag))
                continue;
            const auto* end =
                static_cast<const unsigned char*>(std::memchr(m_in + m_pos, 0, m_length - m_pos));
            if (!end)
                return Header::Bad;
            m_pos = size_t(end - m_in) + 1;
        }
        if (flags & kFlagHeaderCrc) {
            if (m_length - m_pos < 2)
                return Header::Bad;
            m_pos += 2;
        }
        return Header::Member;
    }

    CGzipDecoder::Status InflateMember() {
        uLong crc = crc32(0L, Z_NULL, 0);
        m_stream.avail_in = 0;
        for (;;) {
            if (m_stream.avail_in == 0) {
                if (m_pos == m_length)
                    return CGzipDecoder::Status::Damaged;  // cut off inside the member
                const size_t window = std::min(CGzipDecoder::kWindowBytes, m_length - m_pos);
                m_stream.next_in = const_cast<Bytef*>(m_in + m_pos);
                m_stream.avail_in = uInt(window);
                m_pos += window;
            }
            // Inflate goes on into whatever space is left; the output grows only when full.
            if (m_output.size() == m_used)
                Grow(LimitedSize(m_used + CGzipDecoder::kWindowBytes));
            const size_t space = std::min(LimitedSize(m_output.size()) - m_used, size_t(UINT32_MAX));
            if (space == 0)
                return CGzipDecoder::Status::TooLarge;

            auto* outStart = reinterpret_cast<Bytef*>(&m_output[m_used]);
            m_stream.next_out = outStart;
            m_stream.avail_out = uInt(space);
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            const size_t produced = space - m_stream.avail_out;
            crc = crc32_z(crc, outStart, produced);
            m_used += produced;
            if (m_maxOutput != SIZE_MAX && m_used > m_maxOutput) {
                m_used = m_maxOutput;
                return CGzipDecoder::Status::TooLarge;
            }

            if (result == Z_STREAM_END)
                break;
            if (result != Z_OK)
                return CGzipDecoder::Status::Damaged;
        }

        // Give back the input that inflate did not use: the trailer and what follows.
        m_pos = size_t(m_stream.next_in - m_in);
        m_stream.avail_in = 0;
        if (m_length - m_pos < 4)
            return CGzipDecoder::Status::Damaged;
        if (ReadLittleEndian32(m_in + m_pos) != (crc & 0xFFFFFFFFu))
            return CGzipDecoder::Status::Damaged;
        // The length field is not checked, but it must be there.
        if (m_length - m_pos < kTrailerBytes)
            return CGzipDecoder::Status::Damaged;
        m_pos += kTrailerBytes;
        return CGzipDecoder::Status::Complete;
    }

    CGzipDecoder::Status CopyRest() {
        const size_t rest = m_length - m_pos;
        const size_t allowed = m_maxOutput == SIZE_MAX ? rest : std::min(rest, m_maxOutput - m_used);
        Grow(m_used + allowed);
        std::copy(m_in + m_pos, m_in + m_pos + allowed, &m_output[0] + m_used);
        m_used += allowed;
        m_pos = m_length;
        return allowed < rest ? CGzipDecoder::Status::TooLarge : CGzipDecoder::Status::Complete;
    }

    const unsigned char* m_in;
    size_t m_length;
    size_t m_pos = 0;
    std::string& m_output;
    size_t m_used = 0;
    size_t m_maxOutput;
    z_stream m_stream = z_stream();
    bool m_streamReady = false;
};

}  // namespace

CGzipDecoder::Status CGzipDecoder::Decode(const char* data, size_t length, std::string& output,
                                          size_t maxOutput) {
    output.clear();
    if (!data)
        length = 0;
    static const unsigned char kNothing = 0;
    const auto* in = data ? reinterpret_cast<const unsigned char*>(data) : &kNothing;
    return MemberDecoder(in, length, output, maxOutput).Run();
}

std::string CGzipDecoder::Decode(const char* data, size_t length) {
    std::string output;
    Decode(data, length, output);
    return output;
}
