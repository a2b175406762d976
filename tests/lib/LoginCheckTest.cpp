// The login browser's check on completed pages, and the login slots where no user interface runs.
// (The window itself is exercised against the simulator in the GUI suite.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include <platform/shell.h>

#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "TaobaoLogin.h"
#include "tessamo.h"

namespace {

// Each test gets its own scratch folder with XDG_CONFIG_HOME pointed into it. Hosts therefore come
// only from a file a test writes there, and the defaults apply when no file is written.
class LoginCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the scratch folder cannot be made, the test stops here instead of reading a
        // configuration from elsewhere.
        ASSERT_TRUE(m_files.Made());
        m_env.Set("XDG_CONFIG_HOME", m_files.PathOf("config"));  // default host names
    }

    // The flag after one page completed, starting from `before`.
    static bool FlagAfter(bool before, const char16_t* address) {
        TaobaoLogin login;
        // A starting flag of true is reached by completing the account page, which the table shows
        // to log in.
        if (before) login.OnDocumentComplete(u"http://i.taobao.com/my_taobao.htm");
        // This checks that the starting state really is `before` ahead of the page under test.
        EXPECT_EQ(login.LoggedInFlag(), before);
        login.OnDocumentComplete(address);
        return login.LoggedInFlag();
    }

    ScratchFolder m_files;
    ScopedEnv m_env;
};

struct PageCase {
    bool before;
    const char16_t* address;
    bool after;
    const char* why;
};

// The flag is set only when the address begins with the account page or the portal's quick-login
// address. It is cleared only by the login page on the login host. Every other address, including
// other pages of the login host, leaves the flag as it was.
const PageCase kPages[] = {
    {false, u"http://i.taobao.com/my_taobao.htm", true, "the account page"},
    {false, u"http://i.taobao.com/my_taobao.htm?spm=a1z02.1", true, "the account page with a query"},
    {false, u"http://www.taobao.com/?quicklogin=true", true, "the portal after a quick login"},
    {false, u"http://www.taobao.com/?quicklogin=true&f=top", true, "quick login with more parameters"},
    {true, u"http://login.taobao.com/member/login.jhtml", false, "back on the login page"},
    {true, u"http://login.taobao.com/member/login.jhtml?redirectURL=http://i.taobao.com/my_taobao.htm",
     false, "the login page, whatever it redirects to later"},
    {false,
     u"http://login.taobao.com/member/safe_check.jhtml?redirect=http://i.taobao.com/my_taobao.htm",
     false, "an accepted address inside a parameter is no login"},
    {false, u"http://www.taobao.com/go?to=http://www.taobao.com/?quicklogin=true", false,
     "the portal address inside a parameter is no login either"},
    {false, u"http://i.taobao.com.example.net/my_taobao.htm", false, "another host that begins alike"},
    {false, u"http://i.taobao.com/my_taobao_old.htm", false, "another page of the account host"},
    {false, u"http://www.taobao.com/", false, "the portal without quick login"},
    {true, u"http://www.taobao.com/", true, "browsing on after the login keeps it"},
    {true, u"http://login.taobao.com/member/safe_check.jhtml?redirect=x", true,
     "another page of the login host keeps it"},
    {false, u"about:blank", false, "the error page of a failed load"},
    {false, u"", false, "no address"},
};

TEST_F(LoginCheckTest, PagesThatBeginWithAnAcceptedAddressLogIn) {
    for (const PageCase& page : kPages)
        EXPECT_EQ(FlagAfter(page.before, page.address), page.after) << page.why;
}

TEST_F(LoginCheckTest, HostsComeFromTheConfigurationInAnyLetterCase) {
    // The file sets the account, portal and login hosts in mixed letter case, and the login object
    // is made only after the file is written. From then on the default account host no longer logs
    // in, and the configured hosts match addresses written in lower case.
    m_files.Write("config/lib_tests.ini",
                  "[hosts]\naccount=Account.Shop.Example\nportal=portal.shop.example\n"
                  "login=LOGIN.shop.example\n");
    TaobaoLogin login;
    login.OnDocumentComplete(u"http://i.taobao.com/my_taobao.htm");
    EXPECT_FALSE(login.LoggedInFlag());
    login.OnDocumentComplete(u"http://account.shop.example/my_taobao.htm");
    EXPECT_TRUE(login.LoggedInFlag());
    login.OnDocumentComplete(u"http://login.shop.example/member/login.jhtml");
    EXPECT_FALSE(login.LoggedInFlag());
    login.OnDocumentComplete(u"http://portal.shop.example/?quicklogin=true");
    EXPECT_TRUE(login.LoggedInFlag());
}

// The unit tests run without a user interface: there is no browser to show.
TEST_F(LoginCheckTest, WithoutAUserInterfaceThereIsNoWindowAndNoLogin) {
    // The interface is obtained and later freed as a pair. Without a user interface, ShowLogin
    // fails with kNavigateFailed, no window exists, the login state stays false, and CloseLogin
    // can still be called.
    TessamoIf* taobao = GetTaobaoIf();
    ASSERT_NE(taobao, nullptr);
    EXPECT_FALSE(taobao->IsLoggedIn());
    EXPECT_EQ(taobao->ShowLogin(), kNavigateFailed);
    EXPECT_FALSE(TaobaoLogin::Instance().HasWindow());
    EXPECT_FALSE(taobao->IsLoggedIn());
    taobao->CloseLogin();
    FreeTaobaoIf(taobao);
}

}  // namespace
