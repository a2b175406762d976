// The command line without a cookie file, on a display: the program opens the library's login
// window, publishes once the seller is logged in, and saves the session for the next run, which
// then needs no window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>

#include "ProgramRun.h"
#include "ScratchFolder.h"
#include "marketsim/Marketplace.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"

namespace {

class CommandLineLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.Made());
        setenv("XDG_CONFIG_HOME", files.PathOf("config").c_str(), 1);  // default host names
        shop.AddModule(marketsim::MakeModule(marketsim::ShopSection::Body, "main", "3", "201", ""));
        marketsim::InstallMarketplace(server, shop);
        ASSERT_TRUE(server.Start());
        marketsim::PointProxyAt(server);
        ASSERT_FALSE(files.MakePicture("tpl/main/top.jpg").empty());
        files.Write("tpl/main/code.txt", "<img src=\"top.jpg\">\r\n");
    }
    void TearDown() override {
        server.Stop();
        unsetenv("XDG_CONFIG_HOME");
    }

    ScratchFolder files;
    marketsim::Shop shop;
    marketsim::Server server;
};

TEST_F(CommandLineLoginTest, LoginWindowLogsInPublishesAndSavesTheSession) {
    // The seller's browser remembers the login: the login page leads on to the account page at once.
    {
        auto lock = shop.Lock();
        shop.rememberedLogin = true;
    }
    const ProgramRun first =
        RunProgram(files, {"--publish", "tpl", "--areas", "main", "--save-cookies", "session.txt", "--json"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(nlohmann::json::parse(first.out)["published"], true);
    {
        auto lock = shop.Lock();
        ASSERT_NE(shop.FindModule("201"), nullptr);
        EXPECT_NE(shop.FindModule("201")->content.find("<img src="), std::string::npos);
    }
    struct stat info {};
    ASSERT_EQ(::stat(files.PathOf("session.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(ScratchFolder::Read(files.PathOf("session.txt")).find(shop.sessionCookieValue), std::string::npos);

    // The saved session serves a run without a display; the login page would not log in again.
    {
        auto lock = shop.Lock();
        shop.rememberedLogin = false;
    }
    const ProgramRun second = RunProgram(files, {"--publish", "tpl", "--areas", "main", "--cookies", "session.txt"},
                                         "-u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(second.status, 0) << second.err;
}

}  // namespace
