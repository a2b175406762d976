// The category dictionary: files made by the database's load tool, looked up as categorisation
// does; refresh from the dictionary server through the simulator; missing and damaged files.
#include <gtest/gtest.h>

#include <db_cxx.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CategoryDictionary.h"
#include "DictionaryFile.h"
#include "ScratchFolder.h"
#include "marketsim/CategoryPages.h"
#include "marketsim/Server.h"
#include "platform/shell.h"
#include "platform/text.h"

using dictionary_test::BuildDictionaryFile;
using dictionary_test::Record;

namespace {

class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_scratch.Made());
        m_folder = m_scratch.PathOf("dict");
        CategoryDictionary::SetFolder(m_folder);
    }
    void TearDown() override {
        CategoryDictionary::Close(m_handle);
        CategoryDictionary::SetFolder("");
    }
    std::string DatabasePath() const { return m_folder + "/cates.db"; }
    void MakeDictionary(const std::vector<Record>& records) {
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(BuildDictionaryFile(DatabasePath(), records));
    }

    ScratchFolder m_scratch;
    std::string m_folder;
    CategoryDictionary::Handle m_handle;
};

TEST_F(DictionaryTest, LooksUpStoredValues) {
    // Long enough that the fixed 512-byte read the dictionary once had would have dropped it.
    std::u16string longValue;
    for (int i = 0; i < 60; ++i) longValue += u"[关键词" + std::u16string(1, char16_t(u'a' + i % 26)) + u",70]";
    ASSERT_GT(longValue.size() * 2, 512u);
    MakeDictionary({
        {u"鞋子", u"[shoes,80][boots,60]"},
        {u"运动", u"sneaker,trainer"},
        {u"靴子\n", u"[靴,90]"},
        {u"长", longValue},
        {u"表情", u"[\U0001F462,50]"},                   // a character outside the basic plane
        {u"截断", std::u16string(u"前半\0后半", 5)},     // a value ends at its first NUL
    });
    ASSERT_EQ(CategoryDictionary::Open(m_handle), 1);
    ASSERT_NE(m_handle, nullptr);

    struct Case {
        std::u16string key;
        std::u16string value;
    } cases[] = {
        {u"鞋子", u"[shoes,80][boots,60]"},
        {u"运动", u"sneaker,trainer"},
        {u"靴子", u""},              // stored only with the line feed
        {u"靴子\n", u"[靴,90]"},
        {u"长", longValue},
        {u"表情", u"[\U0001F462,50]"},
        {u"截断", u"前半"},
        {u"鞋", u""},                // a prefix of a key is not the key
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryDictionary::Lookup(m_handle, c.key), c.value) << plat::text::Utf16ToUtf8(c.key);

    CategoryDictionary::Close(m_handle);
    EXPECT_EQ(m_handle, nullptr);
    EXPECT_EQ(CategoryDictionary::Lookup(m_handle, u"鞋子"), u"");
}

// The value is four whole UTF-16 code units followed by one single byte, so its byte length is
// odd. The key is ordinary whole UTF-16.
TEST_F(DictionaryTest, ValueOfAnOddNumberOfBytesKeepsItsLastByteAsAUnit) {
    // A stray last byte is read as if the value had been followed by zero bytes: the low byte of
    // one more code unit.
    std::filesystem::create_directories(m_folder);
    ASSERT_TRUE(dictionary_test::BuildDictionaryFileOfBytes(
        DatabasePath(), {{dictionary_test::Utf16Bytes(u"鞋子"), dictionary_test::Utf16Bytes(u"[鞋,5") + "0"}}));
    ASSERT_EQ(CategoryDictionary::Open(m_handle), 1);
    EXPECT_EQ(CategoryDictionary::Lookup(m_handle, u"鞋子"), u"[鞋,50");
}

// Nothing has created the folder. Refresh must fail, Open must return 0 with a null handle, a
// lookup through that handle must give an empty value, and none of these calls may create the
// folder.
TEST_F(DictionaryTest, MissingFolderIsNotCreatedAndLooksUpNothing) {
    EXPECT_FALSE(CategoryDictionary::Refresh());
    EXPECT_EQ(CategoryDictionary::Open(m_handle), 0);
    EXPECT_EQ(m_handle, nullptr);
    EXPECT_EQ(CategoryDictionary::Lookup(m_handle, u"鞋子"), u"");
    EXPECT_FALSE(std::filesystem::exists(m_folder));
}

// With the folder present but no file in it, Open still succeeds and finds nothing. Once the
// handle is closed the file exists, so opening made an empty database in its place.
TEST_F(DictionaryTest, MissingFileInExistingFolderOpensEmpty) {
    std::filesystem::create_directories(m_folder);
    EXPECT_EQ(CategoryDictionary::Open(m_handle), 1);
    EXPECT_EQ(CategoryDictionary::Lookup(m_handle, u"鞋子"), u"");
    CategoryDictionary::Close(m_handle);
    EXPECT_TRUE(std::filesystem::exists(DatabasePath()));
}

// Every damaged case must give an empty lookup, and the file on disk must stay exactly as written.
// A good file afterwards must still work.
TEST_F(DictionaryTest, DamagedFilesLookUpNothingAndLeaveTheNextRunWorking) {
    // Enough records for several pages, so that damage after the first page hits real data.
    std::vector<Record> records;
    // Builds 3000 distinct keys, each "类目" followed by one character counting up from U+4E00. The
    // first key is therefore "类目一", which every damage case looks up.
    for (int i = 0; i < 3000; ++i)
        records.push_back({u"类目" + std::u16string(1, char16_t(0x4E00 + i)), u"[关键词,50]"});
    MakeDictionary(records);
    // Keeps a copy of the many-page file for building damaged versions. It must exceed 8192 bytes
    // so that cutting at 4096, which the cases treat as the first page, still leaves more than a
    // page of real data after it.
    const std::string good = ScratchFolder::Read(DatabasePath());
    ASSERT_GT(good.size(), 8192u);
    MakeDictionary({{u"鞋子", u"[shoes,80]"}});
    const std::string hashFile = m_scratch.PathOf("hash.db");
    // Makes a real Berkeley DB file in hash format, with the one key "a" and the value "1", by
    // piping printable text to the load tool. A nonzero exit from the shell stops the test.
    ASSERT_EQ(std::system(("printf 'a\\n1\\n' | db5.3_load -T -t hash '" + hashFile + "'").c_str()), 0);

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"plain text", "this is not a dictionary\n"},
        {"cut inside the first page", good.substr(0, 100)},
        {"cut after the first page", good.substr(0, 4096)},
        {"pages after the first overwritten", good.substr(0, 4096) + std::string(good.size() - 4096, '\xFF')},
        {"pages after the first zeroed", good.substr(0, 4096) + std::string(good.size() - 4096, '\0')},
        {"a hash database, not a B-tree", ScratchFolder::Read(hashFile)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The path is relative to the scratch folder, so this is the same file as DatabasePath.
        m_scratch.Write("dict/cates.db", c.bytes);
        // The result of Open is not checked here. The rules for this case are only that the lookup
        // returns nothing and that the handle closes to null.
        CategoryDictionary::Open(m_handle);
        EXPECT_EQ(CategoryDictionary::Lookup(m_handle, u"类目一"), u"");
        CategoryDictionary::Close(m_handle);
        EXPECT_EQ(m_handle, nullptr);
        // The damaged file must be left byte for byte as it was, so opening or closing never
        // repairs, truncates or replaces it.
        EXPECT_EQ(ScratchFolder::Read(DatabasePath()), c.bytes);
    }

    // Once every damaged case has run, a new good file must open and look up normally, so no
    // failure leaves state behind that affects the next open.
    MakeDictionary({{u"鞋子", u"[shoes,80]"}});
    ASSERT_EQ(CategoryDictionary::Open(m_handle), 1);
    EXPECT_EQ(CategoryDictionary::Lookup(m_handle, u"鞋子"), u"[shoes,80]");
}

// An empty folder selects the default. It is compared as paths against the build's
// ORNAVEL_BIN_DIR, so separator spelling does not matter. It is compared as text against the
// program folder plus "/dict".
TEST(DictionaryFolderTest, DefaultIsTheDictFolderBesideTheRunningProgram) {
    CategoryDictionary::SetFolder("");
    EXPECT_EQ(std::filesystem::path(CategoryDictionary::Folder()),
              std::filesystem::path(ORNAVEL_BIN_DIR) / "dict");
    EXPECT_EQ(CategoryDictionary::Folder(), plat::shell::ProgramFolder() + "/dict");
}

// Adds a simulator server. The proxy points at it, so a download reaches the simulator whatever
// host config.ini names, and the dictionary path serves whatever file is at m_served.
class DictionaryRefreshTest : public DictionaryTest {
protected:
    void SetUp() override {
        DictionaryTest::SetUp();
        // The server must be running before the proxy is pointed at it; a failed start stops the
        // test.
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        m_served = m_scratch.PathOf("served.db");
        marketsim::InstallDictionaryDownload(m_server, m_served);
    }
    // config.ini lives in the dictionary folder beside cates.db, and Refresh takes its server
    // address from the dbip entry of its common section.
    void Configure(const std::string& ini) { m_scratch.Write("dict/config.ini", ini); }
    // The host "*" matches any host, so every request for the dictionary path is counted whichever
    // server it named.
    std::vector<marketsim::HttpRequest> DownloadRequests() const {
        return m_server.RequestsTo("*", marketsim::kDictionaryPath);
    }

    marketsim::Server m_server;
    std::string m_served;
};

TEST_F(DictionaryRefreshTest, DownloadsFromTheConfiguredServerWithTheDoubledSlashes) {
    MakeDictionary({{u"鞋子", u"old"}});
    ASSERT_TRUE(BuildDictionaryFile(m_served, {{u"鞋子", u"[shoes,80]"}}));
    // Uses CRLF line endings; the next test uses plain LF, so both kinds must parse.
    Configure("[common]\r\ndbip=dict.vendor.test\r\n");

    EXPECT_TRUE(CategoryDictionary::Refresh());

    const auto requests = DownloadRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].host, "dict.vendor.test");
    // The target is the absolute URL sent through the proxy. Every doubled slash in the path must
    // be kept as it is.
    EXPECT_EQ(requests[0].target, "http://dict.vendor.test//upload//kalioDb//cates.db");
    // The downloaded file has replaced the old one, so the lookup gives the served value rather
    // than "old".
    ASSERT_EQ(CategoryDictionary::Open(m_handle), 1);
    EXPECT_EQ(CategoryDictionary::Lookup(m_handle, u"鞋子"), u"[shoes,80]");
}

TEST_F(DictionaryRefreshTest, FailedDownloadKeepsTheLastGoodFile) {
    MakeDictionary({{u"鞋子", u"[kept,70]"}});
    const std::string before = ScratchFolder::Read(DatabasePath());
    Configure("[common]\ndbip=dict.vendor.test\n");

    // Nothing to serve: the server answers 404.
    EXPECT_FALSE(CategoryDictionary::Refresh());
    // The server breaks off halfway through the file.
    ASSERT_TRUE(BuildDictionaryFile(m_served, {{u"鞋子", u"[new,80]"}}));
    // The fault is added only after the served file exists, so this refresh meets a real answer
    // that is cut off partway.
    m_server.AddFault("*", marketsim::kDictionaryPath, {marketsim::FaultKind::CloseMidAnswer, 200, 1});
    EXPECT_FALSE(CategoryDictionary::Refresh());
    // The server fails.
    m_server.AddFault("*", marketsim::kDictionaryPath, {marketsim::FaultKind::Status, 500, 1});
    EXPECT_FALSE(CategoryDictionary::Refresh());

    // Each of the three refreshes sent exactly one request, so none gave up before asking the
    // server.
    EXPECT_EQ(DownloadRequests().size(), 3u);
    // The file is byte-identical to before, so no failed download left a partial or empty file in
    // its place.
    EXPECT_EQ(ScratchFolder::Read(DatabasePath()), before);
    ASSERT_EQ(CategoryDictionary::Open(m_handle), 1);
    EXPECT_EQ(CategoryDictionary::Lookup(m_handle, u"鞋子"), u"[kept,70]");
}

TEST_F(DictionaryRefreshTest, WithoutAServerNothingIsDownloaded) {
    ASSERT_TRUE(BuildDictionaryFile(m_served, {{u"鞋子", u"[shoes,80]"}}));
    // No config.ini at all, then files without a server address.
    for (const char* ini : {static_cast<const char*>(nullptr), "", "[common]\n", "[common]\ndbip=\n",
                            "[other]\ndbip=dict.vendor.test\n"}) {
        // Labels each case; a null pointer stands for writing no config.ini at all.
        SCOPED_TRACE(ini ? ini : "no file");
        // Removing and recreating the folder gives each case an empty folder, with nothing left
        // from the previous case.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        if (ini) Configure(ini);
        EXPECT_FALSE(CategoryDictionary::Refresh());
    }
    // No case reached the server, and Refresh created no database file while failing.
    EXPECT_TRUE(DownloadRequests().empty());
    EXPECT_FALSE(std::filesystem::exists(DatabasePath()));
}

}  // namespace
