// The vendor's files on the wire: served at their place whatever the query, the manifest and
// catalogues compressed when asked, archives byte for byte, a later file replacing an earlier one.
#include <gtest/gtest.h>

#include <string>

#include "RawClient.h"
#include "marketsim/Server.h"
#include "marketsim/UpdateSite.h"

using marketsim_test::RawAnswer;
using marketsim_test::RawClient;

namespace {

// The server starts with no files; each test registers its own.
class UpdateSiteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    RawAnswer Get(const std::string& url, bool acceptGzip = false) {
        const std::string host = url.substr(7, url.find('/', 7) - 7);
        std::string request = "GET " + url + " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (acceptGzip) request += "Accept-Encoding: gzip, deflate\r\n";
        RawClient client(server.Port());
        EXPECT_TRUE(client.Send(request + "Connection: close\r\n\r\n"));
        return client.ReadAnswer();
    }

    marketsim::Server server;
};

TEST_F(UpdateSiteTest, FilesAnswerAtTheirPlaceWhateverTheQuery) {
    marketsim::ServeManifest(server, "<version>1.2.0.0</version>");
    marketsim::ServeCatalogue(server, "tpl.example", "/list/tpVersion.xml", "<tp0></tp0>");
    // The length 6 is given because the bytes hold a NUL.
    std::string archive("PK\x03\x04\x00\xff", 6);
    marketsim::ServeArchive(server, "tpl.example", "/a.zip", archive);

    // The query is ignored; the manifest answers at its fixed place.
    const RawAnswer manifest = Get("http://update.ornavel.example/zozirurur/version.xml?t=17");
    EXPECT_EQ(manifest.status, 200);
    EXPECT_EQ(manifest.body, "<version>1.2.0.0</version>");
    EXPECT_EQ(Get("http://tpl.example/list/tpVersion.xml?t=1&t=2").body, "<tp0></tp0>");
    // Even when gzip is offered, the archive comes back uncompressed and byte for byte.
    const RawAnswer zipped = Get("http://tpl.example/a.zip?t=5", true);
    EXPECT_EQ(zipped.body, archive);
    EXPECT_EQ(zipped.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(zipped.Header("Content-Encoding"), "");

    // The manifest is compressed when the client accepts gzip.
    EXPECT_EQ(Get("http://update.ornavel.example/zozirurur/version.xml", true).Header("Content-Encoding"), "gzip");
    EXPECT_EQ(Get("http://tpl.example/b.zip").status, 404);
    // An unregistered path or host answers 404.
    EXPECT_EQ(Get("http://other.example/a.zip").status, 404);
}

TEST_F(UpdateSiteTest, ALaterFileReplacesTheEarlierAndFaultsApplyToIt) {
    marketsim::ServeManifest(server, "<version>1.0.0.0</version>");
    // The second manifest replaces the first at the same place.
    marketsim::ServeManifest(server, "<version>2.0.0.0</version>");
    EXPECT_EQ(Get("http://update.ornavel.example/zozirurur/version.xml").body, "<version>2.0.0.0</version>");

    // The fault affects only the next answer: one 503, then 200 again.
    server.AddFault(marketsim::kUpdateHost, marketsim::kManifestPath, {marketsim::FaultKind::Status, 503, 1});
    EXPECT_EQ(Get("http://update.ornavel.example/zozirurur/version.xml").status, 503);
    EXPECT_EQ(Get("http://update.ornavel.example/zozirurur/version.xml").status, 200);
}

}  // namespace
