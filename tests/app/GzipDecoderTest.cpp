// The gzip answer decoder against streams made by the gzip tool, whole, joined, cut and damaged.
#include <gtest/gtest.h>

#include <string>

#include "GzipTool.h"
#include "http/GzipDecoder.h"

namespace {

using Status = CGzipDecoder::Status;

// Incompressible bytes: their deflate stream spans several 128 KB input windows.
std::string NoiseBytes(size_t length) {
    std::string bytes(length, '\0');
    // An xorshift generator (shifts 13, 17, 5) with a fixed seed, so the noise is the same on
    // every run and a failure can be repeated.
    uint32_t state = 2463534242u;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Each step keeps only the low byte of the state.
        c = char(state);
    }
    return bytes;
}

class GzipDecoderTest : public ::testing::Test {
protected:
    // "-n" keeps the file name and time out of the header, so the header is the fixed 10 bytes
    // that the byte offsets in other tests rely on. An empty option string lets the tool store a
    // name.
    static std::string Gzip(const std::string& data, const std::string& options = "-n") {
        return ornavel_test::GzipWithTool(data, options);
    }
};

// The content holds bytes above 0x7F, so the decoder must pass high bytes through unchanged.
const std::string kFirst = "<html><body>first member: \xB5\xEA\xC6\xCC</body></html>\n";
const std::string kSecond = "second member, joined right after the first\n";

// One decoder input with its expected output and status.
struct Case {
    const char* why;
    std::string input;
    std::string expected;
    Status status;
};

TEST_F(GzipDecoderTest, DecodesStreamsMadeByTheGzipTool) {
    const std::string first = Gzip(kFirst);
    const std::string second = Gzip(kSecond, "-9");
    const std::string named = Gzip(kFirst, "");  // the tool stores the file name
    // 700000 noise bytes barely shrink, so the compressed stream is several times larger than the
    // 128 KB input window.
    const std::string noise = NoiseBytes(700000);
    // Five MB of zeros (5 << 20 bytes) compress to little input but decode to many output blocks.
    const std::string zeros(5u << 20, '\0');

    const Case cases[] = {
        {"one member", first, kFirst, Status::Complete},
        {"member with a file name in its header", named, kFirst, Status::Complete},
        {"two members decode to both contents", first + second, kFirst + kSecond,
         Status::Complete},
        {"compressed data larger than one input window", Gzip(noise), noise, Status::Complete},
        {"output of many blocks", Gzip(zeros, "-n -9"), zeros, Status::Complete},
        {"empty file", Gzip(""), "", Status::Complete},
        {"empty input", "", "", Status::Complete},
    };
    for (const Case& c : cases) {
        // Starting from "stale" shows that Decode replaces the output rather than appending to it;
        // an empty input must leave it empty.
        std::string output = "stale";
        EXPECT_EQ(CGzipDecoder::Decode(c.input.data(), c.input.size(), output), c.status) << c.why;
        EXPECT_EQ(output, c.expected) << c.why;
    }
}

TEST_F(GzipDecoderTest, PassesInputWithoutTheSignatureThrough) {
    const std::string first = Gzip(kFirst);
    const Case cases[] = {
        {"plain page", "<html>\xC4\xE3\xBA\xC3</html>", "<html>\xC4\xE3\xBA\xC3</html>",
         Status::Complete},
        {"first signature byte only", "\x1F" "abc", "\x1F" "abc", Status::Complete},
        {"one byte", "x", "x", Status::Complete},
        {"first signature byte alone", "\x1F", "\x1F", Status::Complete},
        // After a member, bytes that do not start another one are taken as they are.
        {"member followed by plain text", first + "tail text", kFirst + "tail text",
         Status::Complete},
        {"member followed by a lone signature byte", first + "\x1F", kFirst + "\x1F",
         Status::Complete},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(CGzipDecoder::Decode(c.input.data(), c.input.size(), output), c.status) << c.why;
        EXPECT_EQ(output, c.expected) << c.why;
    }
}

TEST_F(GzipDecoderTest, KeepsWhatWasDecodedBeforeDamage) {
    const std::string first = Gzip(kFirst);
    const std::string second = Gzip(kSecond);

    std::string badCrc = first + second;
    // A gzip member ends with an 8-byte trailer, the CRC-32 and then the size, 4 bytes each.
    // first.size() - 8 is therefore the first CRC byte, and flipping one bit makes the check fail.
    badCrc[first.size() - 8] ^= 0x01;  // CRC of the first member
    std::string badBlock = first + second;
    // Offset 10 in the second member is its first deflate byte, right after the fixed header.
    // Setting bits 1 and 2 makes the block type 3, which is reserved.
    badBlock[first.size() + 10] |= 0x06;  // first block of the second member: reserved type
    std::string reservedFlag = first;
    // Byte 3 is the header flag byte; 0x20 is one of its reserved bits.
    reservedFlag[3] = 0x20;
    std::string wrongMethod = first;
    // Byte 2 is the compression method; any value but 8 (deflate) is refused.
    wrongMethod[2] = 7;

    const Case cases[] = {
        // The member's data is out before its CRC is read; what follows it is not decoded.
        {"CRC mismatch stops before the next member", badCrc, kFirst, Status::Damaged},
        {"bad block in the second member", badBlock, kFirst, Status::Damaged},
        {"reserved header flag", reservedFlag, "", Status::Damaged},
        {"compression method other than deflate", wrongMethod, "", Status::Damaged},
        {"header cut short", first.substr(0, 7), "", Status::Damaged},
        {"trailer cut short", first.substr(0, first.size() - 3), kFirst, Status::Damaged},
        {"second member cut inside its header", first + second.substr(0, 5), kFirst,
         Status::Damaged},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(CGzipDecoder::Decode(c.input.data(), c.input.size(), output), c.status) << c.why;
        EXPECT_EQ(output, c.expected) << c.why;
    }
}

TEST_F(GzipDecoderTest, TruncatedStreamGivesAPrefixOfTheContent) {
    const std::string noise = NoiseBytes(400000);
    const std::string packed = Gzip(noise);
    // The cuts fall just past the header (20 bytes), a third and half of the way in, and 9 bytes
    // before the end, which cuts the last deflate byte as well as the trailer. Each must give
    // Damaged and a strict prefix of the content.
    for (const size_t cut : {size_t(20), packed.size() / 3, packed.size() / 2, packed.size() - 9}) {
        std::string output;
        EXPECT_EQ(CGzipDecoder::Decode(packed.data(), cut, output), Status::Damaged) << cut;
        EXPECT_LT(output.size(), noise.size()) << cut;
        EXPECT_EQ(output, noise.substr(0, output.size())) << cut;
    }
    std::string output;
    CGzipDecoder::Decode(packed.data(), packed.size() / 2, output);
    EXPECT_GT(output.size(), 0u) << "data before the cut is kept";
}

// Optional header fields that the tool does not write: an extra field, a comment and a header CRC
// are skipped.
TEST_F(GzipDecoderTest, SkipsOptionalHeaderFields) {
    const std::string packed = Gzip(kFirst);
    std::string withFields = packed.substr(0, 10);
    // Sets FHCRC (0x02), FEXTRA (0x04), FNAME (0x08) and FCOMMENT (0x10), so all four optional
    // parts must be skipped in that order.
    withFields[3] = char(0x04 | 0x08 | 0x10 | 0x02);
    // The extra field is a two-byte little-endian length (5) followed by 5 bytes; the NUL inside
    // shows it is skipped by length, not read as a string.
    withFields += std::string{'\x05', '\x00', 'A', 'B', '\x00', 'C', 'D'};  // NUL inside
    withFields += std::string("name.html\0", 10);
    withFields += std::string("a comment\0", 10);
    // Two bytes stand in the header CRC field; the case decodes as Complete with these values.
    withFields += "\x12\x34";
    // The rest of the original member after its fixed 10-byte header: the deflate data and
    // trailer.
    withFields += packed.substr(10);

    std::string output;
    EXPECT_EQ(CGzipDecoder::Decode(withFields.data(), withFields.size(), output),
              Status::Complete);
    EXPECT_EQ(output, kFirst);
}

TEST_F(GzipDecoderTest, StopsAtTheOutputLimit) {
    const std::string packed = Gzip(kFirst) + Gzip(kSecond);
    const std::string whole = kFirst + kSecond;
    const std::string plain = "plain text answer";
    struct LimitCase {
        const char* why;
        // A reference, so the cases point at the strings above rather than copying them.
        const std::string& input;
        size_t limit;
        std::string expected;
        Status status;
    } cases[] = {
        {"exactly the limit", packed, whole.size(), whole, Status::Complete},
        {"one byte over", packed, whole.size() - 1, whole.substr(0, whole.size() - 1),
         Status::TooLarge},
        {"limit inside the first member", packed, 10, whole.substr(0, 10), Status::TooLarge},
        {"plain input over the limit", plain, 5, plain.substr(0, 5), Status::TooLarge},
        {"plain input at the limit", plain, plain.size(), plain, Status::Complete},
    };
    for (const LimitCase& c : cases) {
        std::string output;
        EXPECT_EQ(CGzipDecoder::Decode(c.input.data(), c.input.size(), output, c.limit), c.status)
            << c.why;
        EXPECT_EQ(output, c.expected) << c.why;
    }
}

// A large stream whose size field is wrong still decodes whole: the field only sizes the buffer.
TEST_F(GzipDecoderTest, IgnoresAMisleadingSizeField) {
    const std::string content(300000, 'z');
    std::string packed = Gzip(content);
    // The last four bytes are the size field; it now claims 1 byte for 300000 bytes of content.
    packed.replace(packed.size() - 4, 4, std::string("\x01\x00\x00\x00", 4));
    // The three-argument form returns the decoded text directly.
    EXPECT_EQ(CGzipDecoder::Decode(packed.data(), packed.size()), content);
}

}  // namespace
