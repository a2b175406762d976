// The simulated design service's reading of posted layout texts.
#include <gtest/gtest.h>

#include <string>

#include "marketsim/LayoutText.h"

namespace {

// Flattens a section into "id/prototype:" followed by each module's region, prototype and id, so
// one string comparison checks both order and content.
std::string Words(const marketsim::LayoutTextSection& section) {
    std::string words = section.id + "/" + section.prototypeId + ":";
    for (const auto& m : section.modules) words += " " + m.region + ":" + m.prototypeId + "/" + m.id;
    return words;
}

// The body holds two separate "main" lists with a "sub" list between them. The expected words keep
// modules in text order, each tagged with its own region, rather than merging regions. A module id
// of 0 is accepted.
TEST(LayoutTextTest, ReadsSectionsRegionsAndModules) {
    marketsim::LayoutTextDocument layout;
    ASSERT_TRUE(marketsim::ParseLayoutText(
        "{hd:[{id:11,pid:1,main:[{id:101,pid:2}]}],bd:[{id:12,pid:3,main:[{id:201,pid:3},{id:202,pid:6}],"
        "sub:[{id:0,pid:3}],main:[{id:203,pid:3}]}],ft:[{id:13,pid:5}]}",
        layout));
    EXPECT_EQ("11/1: main:2/101", Words(layout.head));
    EXPECT_EQ("12/3: main:3/201 main:6/202 sub:3/0 main:3/203", Words(layout.body));
    EXPECT_EQ("13/5:", Words(layout.foot));
}

TEST(LayoutTextTest, RefusesWhatIsNotTheGrammar) {
    const char* refused[] = {
        "",                                                                          // nothing
        "{hd:[{id:11,pid:1}],bd:[{id:12,pid:3}]}",                                   // no foot
        "{hd:[{id:11,pid:1}],bd:[{id:12,pid:3,]}],ft:[{id:13,pid:5}]}",              // lone bracket for no modules
        "{hd:[{id:11,pid:1}],bd:[{id:12,pid:3,main:[{id:x,pid:3}]}],ft:[{id:13,pid:5}]}",   // id not digits
        "{hd:[{id:11,pid:1}],bd:[{id:12,pid:3,main:[{id:1,pid:3}]],ft:[{id:13,pid:5}]}",    // unbalanced
        "{hd:[{id:11,pid:1}],bd:[{id:12,pid:3}],ft:[{id:13,pid:5}]}trailing",
        "{bd:[{id:12,pid:3}],hd:[{id:11,pid:1}],ft:[{id:13,pid:5}]}",                // sections out of order
    };
    // SCOPED_TRACE names the text that was wrongly accepted, and a fresh document per case keeps
    // one case's leftovers out of the next.
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        marketsim::LayoutTextDocument layout;
        EXPECT_FALSE(marketsim::ParseLayoutText(text, layout));
    }
}

}  // namespace
