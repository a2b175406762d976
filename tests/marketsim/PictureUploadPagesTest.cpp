// The simulated picture host's upload pages on the wire, and the multipart reader behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RawClient.h"
#include "marketsim/MultipartForm.h"
#include "marketsim/PageText.h"
#include "marketsim/PictureUploadPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace {

// One multipart body, whether ParseMultipart should accept it, and for accepted bodies its parts
// flattened into one comparable string.
struct MultipartCase {
    const char* why;
    std::string body;
    bool complete;
    std::string parts;   // name[=file]:data of each part, joined by "|"
};

// The cases fix the boundary rules. A delimiter counts only at a line start, and the CR LF before
// a delimiter belongs to the delimiter, not the data. Text before the first delimiter is skipped.
// A body without its closing "--B--" is refused rather than returned in part. For refused bodies
// only the returned flag is checked.
TEST(MultipartForm, SplitsBodiesIntoParts) {
    const MultipartCase cases[] = {
        {"fields and a file part, CR LF inside data kept",
         "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
         "--B\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"x.jpg\"\r\nContent-Type:image/jpeg\r\n\r\n"
         "ab\r\ncd\r\n--B--\r\n",
         true, "a:1|photo=x.jpg:ab\r\ncd"},
        {"empty value, and a preamble before the first delimiter",
         "junk\r\n--B\r\nContent-Disposition: form-data; name=\"e\"\r\n\r\n\r\n--B--", true, "e:"},
        {"a delimiter-like text that is not at a line start is data",
         "--B\r\nContent-Disposition: form-data; name=\"d\"\r\n\r\nx--B\r\n--B--\r\n", true, "d:x--B"},
        {"cut off before the closing delimiter", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n12", false, ""},
        {"cut off inside a part's headers", "--B\r\nContent-Disposition: form-da", false, ""},
        {"no delimiter at all", "name=value", false, ""},
    };
    for (const MultipartCase& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<marketsim::MultipartPart> parts;
        // ASSERT returns from the whole test, so a wrong accept or refuse result stops before any
        // parts are compared.
        ASSERT_EQ(marketsim::ParseMultipart(c.body, "B", parts), c.complete);
        if (!c.complete) continue;
        std::string text;
        for (const auto& part : parts)
            text += (text.empty() ? "" : "|") + part.name + (part.hasFileName ? "=" + part.fileName : "") + ":" + part.data;
        EXPECT_EQ(text, c.parts);
    }
}

// Both ", " and "; " are accepted before the boundary parameter. Type and parameter names match
// regardless of case, quotes are stripped and later parameters are ignored. A type that is not
// multipart gives an empty boundary.
TEST(MultipartForm, BoundaryFromContentType) {
    const std::pair<const char*, const char*> cases[] = {
        {"multipart/form-data, boundary=----nbceooq13241247ABZ", "----nbceooq13241247ABZ"},
        {"multipart/form-data; boundary=---------------------------7d93d113c0856", "---------------------------7d93d113c0856"},
        {"Multipart/Form-Data; BOUNDARY=\"q\"; charset=x", "q"},
        {"application/x-www-form-urlencoded", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(marketsim::MultipartBoundary(c.first), c.second) << c.first;
}

// Here the handlers are installed before the server starts. The shop is already logged in, so
// uploads carry a valid session unless a test turns it off.
class PictureUploadPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_shop.loggedIn = true;
        marketsim::InstallPictureUploadPages(m_server, m_shop);
        ASSERT_TRUE(m_server.Start());
    }

    // Every upload goes to the picture host in proxy form with the same fixed query. The session
    // cookie is added by default, and the body length is announced exactly so the server reads the
    // whole multipart body.
    marketsim_test::RawAnswer Post(const char* path, const std::string& contentType, const std::string& body,
                                   bool withSession = true) {
        marketsim_test::RawClient client(m_server.Port());
        std::string request = std::string("POST http://") + marketsim::kPictureHost + path +
                              "?_input_charset=utf-8&isPublic=false&d=1 HTTP/1.1\r\nHost: " + marketsim::kPictureHost + "\r\n";
        if (withSession) request += "Cookie: " + m_shop.SessionCookie() + "\r\n";
        request += "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\nConnection: close\r\n\r\n";
        EXPECT_TRUE(client.Send(request + body));
        return client.ReadAnswer();
    }

    // The program's picture upload body: photo part first, then its fields.
    static std::string ProgramBody(const std::string& nameUtf8, const std::string& bytes) {
        // The delimiter is two hyphens plus the boundary given in the test's Content-Type. The
        // photo bytes sit between their blank line and the next CR LF before a delimiter, so any
        // CR LF inside them must stay data.
        const std::string d = "-----------------------------7d93d113c0856";
        return d + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" + nameUtf8 + "\"\r\n" +
               "Content-Type: image/pjpeg\r\n\r\n" + bytes + "\r\n" + d +
               "\r\nContent-Disposition: form-data; name=\"cat_id\"\r\n\r\n0\r\n" + d +
               "\r\nContent-Disposition: form-data; name=\"photoName\"\r\n\r\n" + nameUtf8 + "\r\n" + d +
               "\r\nContent-Disposition: form-data; name=\"w\"\r\n\r\n12\r\n" + d +
               "\r\nContent-Disposition: form-data; name=\"compressed\"\r\n\r\n0\r\n" + d + "--\r\n";
    }

    // One chunk as the library's uploader sends it.
    static std::string Chunk(const std::string& name, size_t offset, bool last, const std::string& bytes) {
        // The boundary "B" matches kChunked, and the offset field comes before the photo part. The
        // "__end" field is added only on the last chunk; the tests expect a picture to be stored
        // only after that chunk arrives.
        const std::string d = "--B\r\n";
        std::string body = d + "Content-Disposition: form-data; name=\"offset\"\r\n\r\n" + std::to_string(offset) + "\r\n" + d;
        if (last) body += "Content-Disposition: form-data; name=\"__end\"\r\n\r\n1\r\n" + d;
        body += "Content-Disposition: form-data; name=\"photo\"; filename=\"" + name + "\"\r\nContent-Type:image/jpeg\r\n\r\n" +
                bytes + "\r\n" + d + "Content-Disposition: form-data; name=\"photoName\"\r\n\r\n" + name + "\r\n--B--\r\n";
        return body;
    }

    static constexpr const char* kChunked = "multipart/form-data, boundary=B";

    marketsim::Shop m_shop;
    marketsim::Server m_server;
};

// The bytes include CR LF and a NUL, so getting them back intact shows the body was split only at
// delimiters. The answer wraps the new picture's URL in URL tags.
TEST_F(PictureUploadPagesTest, ProgramUploadStoresThePictureUnderItsUtf8Name) {
    const std::string name = "ornaclass\xE5\xA5\xB3\xE8\xA3\x85.jpg";   // UTF-8, as the program sends it
    const std::string bytes("\xFF\xD8pixels\r\n\0end", 14);   // binary, with a line end and a NUL inside
    const auto answer = Post(marketsim::kProgramPictureUploadPath,
                             "multipart/form-data; boundary=---------------------------7d93d113c0856",
                             ProgramBody(name, bytes));
    ASSERT_EQ(answer.status, 200);
    ASSERT_EQ(m_shop.pictures.size(), 1u);
    EXPECT_EQ(m_shop.pictures[0].name, name);
    EXPECT_EQ(m_shop.pictures[0].bytes, bytes);
    EXPECT_EQ(answer.body, "<URL>" + m_shop.pictures[0].url + "</URL>");
}

// This path sends photoName in GBK. The test builds it with Gbk from the UTF-8 name and expects
// the stored name back in UTF-8, so the conversion both ways must lose nothing.
TEST_F(PictureUploadPagesTest, LibraryNamesInTheCodePageAreStoredAsUtf8) {
    const std::string utf8 = "ornamain\xE6\xA8\xAA\xE5\xB9\x85";   // "ornamain" + two Chinese characters
    const std::string body = "--B\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"a.gif\"\r\n"
                             "Content-Type:image/gif\r\n\r\nGIF\r\n--B\r\nContent-Disposition: form-data; name=\"photoName\"\r\n\r\n" +
                             marketsim::Gbk(utf8) + "\r\n--B--\r\n";
    ASSERT_EQ(Post(marketsim::kLibraryPictureUploadPath, kChunked, body).status, 200);
    ASSERT_EQ(m_shop.pictures.size(), 1u);
    EXPECT_EQ(m_shop.pictures[0].name, utf8);
}

// Offsets are byte positions in the joined picture: the first chunk "abc" covers bytes 0 to 2, so
// the next one must start at 3. For "q.jpg" the second chunk starts at 4, leaving byte 3 missing.
// The answer is then a message, and the picture count stays at one.
TEST_F(PictureUploadPagesTest, ChunksAreJoinedInOrderAndAGapIsRefused) {
    auto first = Post(marketsim::kLibraryPictureUploadPath, kChunked, Chunk("p.jpg", 0, false, "abc"));
    EXPECT_EQ(first.body, "<URL></URL>");
    EXPECT_TRUE(m_shop.pictures.empty()) << "nothing is stored before the last chunk";
    auto last = Post(marketsim::kLibraryPictureUploadPath, kChunked, Chunk("p.jpg", 3, true, "de"));
    ASSERT_EQ(m_shop.pictures.size(), 1u);
    EXPECT_EQ(m_shop.pictures[0].bytes, "abcde");
    EXPECT_EQ(last.body, "<URL>" + m_shop.pictures[0].url + "</URL>");

    Post(marketsim::kLibraryPictureUploadPath, kChunked, Chunk("q.jpg", 0, false, "abc"));
    const auto gap = Post(marketsim::kLibraryPictureUploadPath, kChunked, Chunk("q.jpg", 4, true, "e"));
    EXPECT_EQ(gap.body.rfind("<msg>", 0), 0u) << gap.body;
    EXPECT_EQ(m_shop.pictures.size(), 1u);
}

// Three refusals all use the same whole one-chunk body. Without a session the answer is 403.
// Cutting the last 8 bytes removes the closing delimiter, so the multipart body is incomplete. A
// set refusal text comes back GBK-encoded inside msg tags, and nothing is stored.
TEST_F(PictureUploadPagesTest, RefusalsAnswerWithAMessage) {
    const std::string whole = Chunk("r.jpg", 0, true, "abc");
    const auto noSession = Post(marketsim::kLibraryPictureUploadPath, kChunked, whole, false);
    EXPECT_EQ(noSession.status, 403);
    EXPECT_EQ(noSession.body.rfind("<msg>", 0), 0u);

    const auto broken = Post(marketsim::kLibraryPictureUploadPath, kChunked, whole.substr(0, whole.size() - 8));
    EXPECT_EQ(broken.body.rfind("<msg>", 0), 0u);

    m_shop.pictureUploadRefusal = "\xE5\x9B\xBE\xE7\x89\x87\xE5\xA4\xAA\xE5\xA4\xA7";   // "picture too large"
    const auto refused = Post(marketsim::kLibraryPictureUploadPath, kChunked, whole);
    EXPECT_EQ(refused.body, "<msg>" + marketsim::Gbk(m_shop.pictureUploadRefusal) + "</msg>");
    EXPECT_TRUE(m_shop.pictures.empty());
}

}  // namespace
