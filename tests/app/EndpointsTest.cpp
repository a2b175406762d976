// Host names of the program: defaults, and section "hosts" of the per-user configuration file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "publisher/Endpoints.h"

namespace {

class EndpointsTest : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME points at this test's scratch folder, so the configuration file read by the
    // host lookups is the one Configure writes.
    void SetUp() override { m_env.Set("XDG_CONFIG_HOME", m_config.Path()); }
    void Configure(const std::string& lines) {
        // The file is written under the same file name that ConfigFile uses, with CRLF line ends
        // and a [hosts] section header.
        m_config.Write(plat::fs::FileName(plat::shell::ConfigFile()), "[hosts]\r\n" + lines);
    }

    ScratchFolder m_config;
    ScopedEnv m_env;
};

// With no configuration file, each lookup returns its built-in host name; the shop front host has
// the shop id built into it.
TEST_F(EndpointsTest, DefaultsAreTheMarketplacesHosts) {
    EXPECT_EQ(app_endpoints::DesignHost(), "wangpu.taobao.com");
    EXPECT_EQ(app_endpoints::PictureHost(), "tadget.taobao.com");
    EXPECT_EQ(app_endpoints::CategoryHost(), "shop.taobao.com");
    EXPECT_EQ(app_endpoints::SellerAdminHost(), "mai.taobao.com");
    EXPECT_EQ(app_endpoints::SiteAdminHost(), "siteadmin.taobao.com");
    EXPECT_EQ(app_endpoints::ShopFrontHost("57301428"), "shop57301428.taobao.com");
}

TEST_F(EndpointsTest, ConfigurationOverridesEachHostAndIsReadOnEveryCall) {
    // shopFront holds %s twice; only the first is replaced by the shop id, and the second is kept
    // as literal text.
    Configure("design=design.shop.test\r\nsiteAdmin=\r\nshopFront=%s.front.test%s\r\n");
    EXPECT_EQ(app_endpoints::DesignHost(), "design.shop.test");
    EXPECT_EQ(app_endpoints::SiteAdminHost(), "siteadmin.taobao.com") << "an empty entry keeps the default";
    EXPECT_EQ(app_endpoints::PictureHost(), "tadget.taobao.com");
    EXPECT_EQ(app_endpoints::ShopFrontHost("42"), "42.front.test%s") << "only the first %s is the shop id";
    // The file is rewritten between calls and the next lookup sees the new value, so nothing is
    // cached between calls.
    Configure("design=other.test\r\n");
    EXPECT_EQ(app_endpoints::DesignHost(), "other.test");
}

}  // namespace
