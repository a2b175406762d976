// Cookie files: loaded with libcurl's reader into the process store, written back privately.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ScratchFolder.h"
#include "platform/net.h"

namespace cookies = plat::net::cookies;

namespace {

class CookieFileTest : public ::testing::Test {
protected:
    void SetUp() override { cookies::Clear(); }
    void TearDown() override { cookies::Clear(); }

    static unsigned ModeOf(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    ScratchFolder folder;
};

TEST_F(CookieFileTest, LoadsCookieLinesIncludingHttpOnlyAndSkipsComments) {
    const std::string path = folder.Write("cookies.txt",
                                          "# Netscape HTTP Cookie File\n"
                                          "\n"
                                          ".taobao.com\tTRUE\t/\tFALSE\t0\tsid\tabc\n"
                                          "#HttpOnly_.taobao.com\tTRUE\t/\tFALSE\t0\ttoken\txyz\r\n"
                                          "# login.taobao.com\tFALSE\t/\tFALSE\t0\tcommented\tout\n");
    ::chmod(path.c_str(), 0600);
    const cookies::FileLoad load = cookies::LoadFile(path);
    EXPECT_TRUE(load.readable);
    EXPECT_EQ(load.cookieLines, 2);
    EXPECT_FALSE(load.readableByOthers);
    EXPECT_EQ(cookies::HeaderFor("http://wangpu.taobao.com/shop/design.htm"), "sid=abc; token=xyz");
}

TEST_F(CookieFileTest, ReportsWhatIsWrongWithAFile) {
    const std::string garbage = folder.Write("garbage.txt", "sid=abc; Path=/\nnot a cookie file\n");
    ::chmod(garbage.c_str(), 0644);
    cookies::FileLoad load = cookies::LoadFile(garbage);
    EXPECT_TRUE(load.readable);
    EXPECT_EQ(load.cookieLines, 0);
    EXPECT_TRUE(load.readableByOthers);
    EXPECT_TRUE(cookies::All().empty());

    EXPECT_FALSE(cookies::LoadFile(folder.PathOf("missing.txt")).readable);
    EXPECT_FALSE(cookies::LoadFile(folder.MakeFolder("a-folder")).readable);
}

TEST_F(CookieFileTest, SavedFileIsPrivateAndLoadsBackTheSameSession) {
    cookies::Add("login.taobao.com", "sid=abc; Domain=.taobao.com; Path=/; HttpOnly");
    cookies::Add("wangpu.taobao.com", "tb_token=t1; Path=/shop");
    const std::string before = cookies::HeaderFor("http://wangpu.taobao.com/shop/design.htm");
    ASSERT_EQ(before, "tb_token=t1; sid=abc");

    const std::string path = folder.PathOf("saved.txt");
    folder.Write("saved.txt", "old contents\n");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(cookies::SaveFile(path));
    EXPECT_EQ(ModeOf(path), 0600u);

    cookies::Clear();
    const cookies::FileLoad load = cookies::LoadFile(path);
    EXPECT_EQ(load.cookieLines, 2);
    EXPECT_EQ(cookies::HeaderFor("http://wangpu.taobao.com/shop/design.htm"), before);
    EXPECT_FALSE(cookies::SaveFile(folder.PathOf("no-such-folder/saved.txt")));
}

// A cookie without a domain, with the domain ".", or with one that reads as a comment, cannot be
// written: in the file it would come back as another cookie (the next field taken for its domain)
// or not at all.
TEST_F(CookieFileTest, SaveLeavesOutCookiesTheFormatCannotHold) {
    const std::string loaded = folder.Write("loaded.txt",
                                            ".\tFALSE\t/member\tTRUE\t2145916800\ttoken\tt1\n"
                                            ".#x.taobao.com\tFALSE\t/\tFALSE\t0\tcomment\tc1\n"
                                            "..\tTRUE\t/\tFALSE\t0\tdot\td1\n"
                                            "wangpu.taobao.com\tFALSE\t/\tFALSE\t0\tsid\tabc\n");
    cookies::LoadFile(loaded);
    ASSERT_EQ(cookies::All().size(), 4u);

    const std::string path = folder.PathOf("saved.txt");
    ASSERT_TRUE(cookies::SaveFile(path));
    cookies::Clear();
    EXPECT_EQ(cookies::LoadFile(path).cookieLines, 1);
    EXPECT_EQ(cookies::All(), std::vector<std::string>{"wangpu.taobao.com\tFALSE\t/\tFALSE\t0\tsid\tabc"});
}

}  // namespace
