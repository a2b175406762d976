// Creating library objects: each is new and empty, the agent text is the browser's, and the
// process keeps one internet session however many objects are made.
#include <gtest/gtest.h>

#include "InternetSession.h"
#include "Tessamo.h"

namespace {

TEST(TessamoObjectTest, EveryObjectIsNewButTheSessionIsShared) {
    Tessamo* first = static_cast<Tessamo*>(GetTaobaoIf());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)", InternetSession::Agent());
    plat::net::Session* session = InternetSession::Get();
    ASSERT_NE(nullptr, session);
    first->SetDesignUrl(u"http://wangpu.taobao.com/design.htm");
    first->SetTbToken(u"token");

    InternetSession::SetAgent(u"HttpClient");
    Tessamo* second = static_cast<Tessamo*>(GetTaobaoIf());
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)", InternetSession::Agent());
    EXPECT_EQ(session, InternetSession::Get());
    EXPECT_TRUE(second->m_designUrl.empty());
    EXPECT_TRUE(second->m_token.empty());
    EXPECT_TRUE(second->m_shopId.empty());
    EXPECT_EQ(nullptr, second->m_dictionary);
    EXPECT_EQ(nullptr, second->m_notifyWindow.load());

    FreeTaobaoIf(second);
    FreeTaobaoIf(first);
}

}  // namespace
