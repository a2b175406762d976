// The lower-cased copy that patterns are matched on must be the platform's lower-casing exactly.
#include <gtest/gtest.h>

#include <string>

#include "LowerCaseCopy.h"
#include "platform/text.h"

namespace {

TEST(LowerCaseCopy, EqualsThePlatformLowerCasingForEveryUnit) {
    std::u16string every(0x10000, u'\0');
    for (size_t unit = 0; unit < every.size(); ++unit) every[unit] = char16_t(unit);
    LowerCaseCopy copy(every);
    EXPECT_EQ(copy.Text(), plat::text::LowerUnits(every));
    EXPECT_EQ(LowerCaseCopy(u"<TABLE>宝贝ÄΣ").Text(), u"<table>宝贝äσ");
}

// A copy made while another is alive (the thread's buffer is taken) must not overwrite it, and
// the buffer serves again once it is given back.
TEST(LowerCaseCopy, NestedCopiesKeepTheirOwnText) {
    LowerCaseCopy outer(u"OUTER Text");
    {
        LowerCaseCopy inner(u"INNER");
        EXPECT_EQ(inner.Text(), u"inner");
        EXPECT_EQ(outer.Text(), u"outer text");
    }
    EXPECT_EQ(outer.Text(), u"outer text");
    LowerCaseCopy again(u"AGAIN");
    EXPECT_EQ(again.Text(), u"again");
    EXPECT_EQ(outer.Text(), u"outer text");
    EXPECT_EQ(LowerCaseCopy(u"").size(), 0u);
}

}  // namespace
