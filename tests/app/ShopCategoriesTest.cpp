// The category editor page's ids, the deletion body and the replacement JSON. Narrow literals here
// are GBK bytes, as in the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publisher/ShopCategories.h"

namespace {

// One page, and the hyphen-joined id list the deletion body should carry for it.
struct DeletionCase {
    const char* why;
    std::string page;
    std::string list;  // what follows "cats-del="
};

TEST(CategoryDeletion, ListsTheIdsOfThePageInDescendingByteOrder) {
    const DeletionCase cases[] = {
        {"byte order, not number order",
         "<li class=\"cat-sup\" data-id=\"12\"></li><li class=\"cat-sup\" data-id=\"3\"></li>"
         "<li class=\"cat-sub\" data-id=\"45\"></li>",
         "45-3-12"},
        {"sub-categories among the top level are still collected",
         "<li class=\"cat-sup\" data-id=\"7\"></li><li class=\"cat-sub\" data-id=\"8\"></li>"
         "<li class=\"cat-sup\" data-id=\"9\"></li>",
         "9-8-7"},
        {"the id is the next data-id after the class, wherever it is",
         "<li class=\"cat-sup\"><span data-id=\"21\"></span></li>", "21"},
        {"an id listed as top level and sub level appears twice",
         "<li class=\"cat-sup cat-sub\" data-id=\"5\"></li>", "5-5"},
        {"no categories", "<ul class=\"cat-list\"></ul>", ""},
        {"a marker without any later data-id", "<li data-id=\"1\" class=\"cat-sup\"></li>", ""},
        {"an id without a closing quote runs to the end of the page", "<li class=\"cat-sup\" data-id=\"77", "77"},
    };
    // Every case shares the same fixed prefix with an empty items list, so only the cats-del list
    // varies. The ids are ordered as strings, descending: for 12, 3, 45 the first bytes compare
    // '4' > '3' > '1', giving 45-3-12.
    for (const DeletionCase& c : cases) {
        EXPECT_EQ(CategoryDeletionBody(CategoryIdsOnPage(c.page), "tok"),
                  "action=%2FShopCategoryAction&event_submit_do_save_category=true&data=%7B%22items%22%3A%5B%5D%7D"
                  "&cats-del=" + c.list + "&_tb_token_=tok")
            << c.why;
    }
}

// rfind('&') picks out the last field, which is always the token. The expected value shows that
// even a hyphen gets escaped, as %2D.
TEST(CategoryDeletion, EncodesTheToken) {
    EXPECT_EQ(CategoryDeletionBody({}, "a-b").substr(CategoryDeletionBody({}, "a-b").rfind('&')),
              "&_tb_token_=a%2Db");
}

// A list of categories, each with its sub-categories, and the exact JSON expected for it.
struct JsonCase {
    const char* why;
    std::vector<CCategoryUpload> categories;
    std::string json;
};

// catIds are "no-N", with one counter over the whole tree in writing order. A is no-0, its
// children are no-1 and no-2, and then B is no-3. Sub-categories carry no isShow or childs fields.
// Names are percent-encoded, with the hyphen as %2D and the blank as +, while catImg stays as
// given.
TEST(CategoryJson, WritesValidJsonNumberedInWritingOrder) {
    const JsonCase cases[] = {
        {"no categories", {}, "{\"items\":[]}"},
        {"a category without sub-categories has an empty list",
         {{{"A", "http://i/1.jpg"}, {}}},
         "{\"items\":[{\"catId\":\"no-0\",\"catName\":\"A\",\"catImg\":\"http://i/1.jpg\",\"isShow\":\"1\","
         "\"type\":\"0\",\"condition\":\"\",\"childs\":[]}]}"},
        {"sub-categories count on from their category, the next category after them",
         {{{"A", "a"}, {{"A-x", "ax"}, {"A-y", ""}}}, {{"B", "b"}, {}}},
         "{\"items\":[{\"catId\":\"no-0\",\"catName\":\"A\",\"catImg\":\"a\",\"isShow\":\"1\",\"type\":\"0\","
         "\"condition\":\"\",\"childs\":[{\"catId\":\"no-1\",\"catName\":\"A%2Dx\",\"catImg\":\"ax\",\"type\":\"0\","
         "\"condition\":\"\"},{\"catId\":\"no-2\",\"catName\":\"A%2Dy\",\"catImg\":\"\",\"type\":\"0\","
         "\"condition\":\"\"}]},{\"catId\":\"no-3\",\"catName\":\"B\",\"catImg\":\"b\",\"isShow\":\"1\","
         "\"type\":\"0\",\"condition\":\"\",\"childs\":[]}]}"},
        {"names go as UTF-8, percent-encoded; addresses unchanged",
         {{{"衣服 新款", "http://i/a b.jpg"}, {}}},
         "{\"items\":[{\"catId\":\"no-0\",\"catName\":\"%E8%A1%A3%E6%9C%8D+%E6%96%B0%E6%AC%BE\","
         "\"catImg\":\"http://i/a b.jpg\",\"isShow\":\"1\",\"type\":\"0\",\"condition\":\"\",\"childs\":[]}]}"},
    };
    for (const JsonCase& c : cases) EXPECT_EQ(CategoryJson(c.categories), c.json) << c.why;
}

// The JSON is encoded once more when it goes into the body, so its percent sign becomes %25 and
// "%E8" arrives as %25E8. The underscore in the token becomes %5F. Unlike the deletion body's %2F,
// the action's slash stays literal here.
TEST(CategoryJson, IsEncodedAgainInTheReplacementBody) {
    EXPECT_EQ(CategoryReplacementBody("{\"a\":\"%E8\"}", "t_1"),
              "action=/ShopCategoryAction&event_submit_do_save_category=true&data=%7B%22a%22%3A%22%25E8%22%7D"
              "&cats-del=&_tb_token_=t%5F1");
}

}  // namespace
