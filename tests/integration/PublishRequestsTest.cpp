// The exact requests of a publish, as the marketplace receives them: the picture upload's and the
// shop sign's multipart bodies, the module save, the category deletion and replacement, the theme
// and the publish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BodyFixture.h"
#include "PublishFixture.h"

namespace publish_test {
namespace {

using marketsim::HttpRequest;

// Boundary text that ExpectedBody puts into the stored picture-upload body; it must match, byte
// for byte, the boundary named in the Content-Type header checked below.
const std::string kPictureBoundary = "---------------------------7d93d113c0856";
const std::string kSignBoundary = "---------------------------7dc29027221260";

// Fixture for tests that check single requests of a publish against a shop set up by
// GiveShopModules(0), the same setup the support-edition workflow test uses, so module saves go
// through /common/edit_module.htm.
class PublishRequests : public PublishFixture {
protected:
    void SetUp() override {
        PublishFixture::SetUp();
        GiveShopModules(0);
        // The simulated shop is reached both by the test and by the server answering requests, so
        // its fields are written and read only under its lock, as every test here does.
        auto lock = m_shop.Lock();
        // A fixed prefix makes category picture addresses predictable: the uploaded picture's
        // address is this prefix, its id and its extension, as the category test checks.
        m_shop.pictureUrlPrefix = "http://img.test/";
    }

    // The one request to a host and path (the test fails when there is not exactly one).
    HttpRequest Only(const std::string& host, const std::string& path) {
        // Only() still returns something when the count is wrong: an empty request when there is
        // none, so the caller's checks fail on empty fields instead of indexing an empty vector;
        // the first one when there are several.
        const std::vector<HttpRequest> requests = m_server.RequestsTo(host, path);
        EXPECT_EQ(requests.size(), 1u) << host << path;
        return requests.empty() ? HttpRequest() : requests[0];
    }

    // Returns an empty string when the shop holds no picture of that name, so callers must check
    // it before building an address from it.
    std::string PictureId(const std::string& utf8Name) {
        auto lock = m_shop.Lock();
        const marketsim::ShopPicture* picture = Picture(utf8Name);
        return picture ? picture->id : std::string();
    }
};

TEST_F(PublishRequests, PictureUploadIsOneMultipartPostWithTheFileStreamedBetweenHeadAndTail) {
    // The 12x3 picture is referenced from the main code file below, so the main page step uploads
    // it; the 9x9 one in the class folder becomes the picture of category 衣服.
    MakePicture("tpl/main/top.jpg", "red", "12x3");
    WriteFile("tpl/main/code.txt", "<img src=\"top.jpg\">");
    MakePicture("tpl/class/衣服/衣服.jpg", "white", "9x9");
    // Arguments after the package are main page, categories, shop sign and left area, the order
    // UploadTemplate takes them in; here main page and categories only.
    ASSERT_EQ(Publish(true, true, false, false), 1);

    const std::vector<HttpRequest> uploads = m_server.RequestsTo(kPictureHost, "/picture/uploadForActiveX.htm");
    // Two uploads: the main page's picture first, then the category picture, because the main page
    // step runs before the categories step.
    ASSERT_EQ(uploads.size(), 2u);
    const HttpRequest& top = uploads[0];
    EXPECT_EQ(top.query, "_input_charset=utf-8&isPublic=false&d=1");
    EXPECT_EQ(top.Header("Content-Type"), "multipart/form-data; boundary=---------------------------7d93d113c0856");
    // Unlike the form posts in this file, the picture upload carries neither a Referer nor the
    // x-requested-with header.
    EXPECT_FALSE(top.HasHeader("Referer"));
    EXPECT_FALSE(top.HasHeader("x-requested-with"));
    // The expected body is the stored template filled with the boundary and the picture's exact
    // bytes as read from the package, so any change to the file bytes between head and tail fails.
    const std::string expected = ExpectedBody("publish/picture_upload.body", kPictureBoundary,
                                              ScratchFolder::Read(Package() + "/main/top.jpg"));
    EXPECT_TRUE(top.body == expected) << top.body;

    // A Chinese name goes in UTF-8, in the file name and in the name field.
    const std::string utf8Name = Utf8("ornaclass衣服.jpg");
    // The uploaded name is the category name with the "ornaclass" prefix and the picture's
    // extension, sent as UTF-8 both in the filename attribute and in the photoName field.
    EXPECT_NE(uploads[1].body.find("filename=\"" + utf8Name + "\"\r\n"), std::string::npos);
    EXPECT_NE(uploads[1].body.find("name=\"photoName\"\r\n\r\n" + utf8Name + "\r\n"), std::string::npos);
    // The w field carries the picture's width, 9 for the 9x9 picture.
    EXPECT_NE(uploads[1].body.find("name=\"w\"\r\n\r\n9\r\n"), std::string::npos);
}

TEST_F(PublishRequests, ShopSignIsTheModuleEditorsMultipartFormPostedToTheHeadModule) {
    MakePicture("tpl/head/head.gif", "blue", "40x15");
    ASSERT_EQ(Publish(false, false, true, false), 1);

    // With only the shop sign box ticked, the sign's post is the only module edit sent.
    const HttpRequest sign = Only(kDesignHost, "/common/edit_module.htm");
    EXPECT_EQ(sign.method, "POST");
    // The sign goes to module 101 with inHead=true; the main page's code goes to module 201 with
    // inBody=true in the next test.
    EXPECT_EQ(sign.query, "pageId=21470116&moduleId=101&p=2&inHead=true");
    // This Content-Type has no blank after the semicolon, while the picture upload's has one; both
    // are compared exactly.
    EXPECT_EQ(sign.Header("Content-Type"), "multipart/form-data;boundary=---------------------------7dc29027221260");
    EXPECT_EQ(sign.Header("Referer"),
              "http://wangpu.taobao.com/common/edit_module.htm?pageId=21470116&moduleId=101&p=2&inHead=true");
    const std::string expected = ExpectedBody("publish/shop_sign.body", kSignBoundary,
                                              ScratchFolder::Read(Package() + "/head/head.gif"));
    EXPECT_TRUE(sign.body == expected) << sign.body;
}

TEST_F(PublishRequests, MainModuleSaveSendsTheCodeEncodedByteByByte) {
    // The code holds the shop-id placeholder, an LF line end and non-ASCII text, so one save shows
    // substitution, line-end handling and byte-wise encoding together.
    WriteFile("tpl/main/code.txt", "<p>{店铺ID}</p>\n中文");
    ASSERT_EQ(Publish(true, false, false, false), 1);

    const HttpRequest save = Only(kDesignHost, "/common/edit_module.htm");
    EXPECT_EQ(save.query, "pageId=21470116&moduleId=201&p=3&inBody=true");
    EXPECT_EQ(save.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(save.Header("Referer"),
              "http://wangpu.taobao.com/common/edit_module.htm?pageId=21470116&moduleId=201&p=3&inBody=true");
    EXPECT_FALSE(save.HasHeader("x-requested-with"));
    // The code travels in the summary field. Example: "<p>{店铺ID}</p>\n中文" becomes <p>57301428</p>,
    // a CR LF, 中文 and a final CR LF; each of the CR and LF bytes goes as "+", giving "++" twice.
    // Each non-ASCII byte goes as its own %XX, and "<", "/" and ">" are encoded too.
    EXPECT_EQ(save.body,
              "_tb_token_=e8b3f1a05c7d2&action=shop/module_action&event_submit_do_save_parameters=true"
              "&pageId=21470116&moduleId=201&prototypeId=3&title=&summary="
              "%3Cp%3E57301428%3C%2Fp%3E++%D6%D0%CE%C4++");
    // Form encoding turns every white-space byte into "+": the line ends arrive as blanks.
    auto lock = m_shop.Lock();
    // The shop turns the encoded bytes back into the same Chinese text, stored as UTF-8, with two
    // blanks in place of each line end.
    EXPECT_EQ(m_shop.FindModule("201")->content, Utf8("<p>57301428</p>  中文  "));
}

TEST_F(PublishRequests, CategoriesAreDeletedInDescendingByteOrderAndReplacedByDoublyEncodedJson) {
    {
        auto lock = m_shop.Lock();
        // Fields are id, name and parent id; category 45 is a child of 12, so deletion has to
        // cover children as well as top-level categories.
        m_shop.categories.push_back({"12", "old", "", ""});
        m_shop.categories.push_back({"3", "older", "", ""});
        m_shop.categories.push_back({"45", "sub", "12", ""});
    }
    MakePicture("tpl/class/衣服/衣服.jpg", "white");
    ASSERT_EQ(Publish(false, true, false, false), 1);

    const std::vector<HttpRequest> saves = m_server.RequestsTo(kCategoryHost, "/shopCategory.htm");
    // Two saves: the first deletes every old category, the second adds the package's categories.
    ASSERT_EQ(saves.size(), 2u);
    for (const HttpRequest& save : saves) {
        EXPECT_EQ(save.method, "POST");
        // Both saves carry the same query; the action value is percent-encoded here but appears
        // unencoded in the second save's body.
        EXPECT_EQ(save.query, "action=%2FShopCategoryAction&event_submit_do_save_category=true&_input_charset=utf-8");
        EXPECT_EQ(save.Header("Referer"), "http://shop.taobao.com/shop_category.htm");
        EXPECT_EQ(save.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(save.Header("x-requested-with"), "XMLHttpRequest");
    }
    // The ids to delete are joined by "-" in descending order compared as byte strings: "45" > "3"
    // > "12", because '4' > '3' > '1'. Numeric order would give 45-12-3. The data field is the
    // empty item list, percent-encoded.
    EXPECT_EQ(saves[0].body,
              "action=%2FShopCategoryAction&event_submit_do_save_category=true&data=%7B%22items%22%3A%5B%5D%7D"
              "&cats-del=45-3-12&_tb_token_=e8b3f1a05c7d2");
    // The category's picture address holds the id the shop gave the uploaded picture, so the
    // expected body has to be built from it.
    const std::string id = PictureId(Utf8("ornaclass衣服.jpg"));
    ASSERT_FALSE(id.empty());
    // The name is UTF-8 and percent-encoded inside the JSON, and the JSON is percent-encoded again.
    EXPECT_EQ(saves[1].body,
              "action=/ShopCategoryAction&event_submit_do_save_category=true&data="
              "%7B%22items%22%3A%5B%7B%22catId%22%3A%22no%2D0%22%2C"
              "%22catName%22%3A%22%25E8%25A1%25A3%25E6%259C%258D%22%2C"
              "%22catImg%22%3A%22http%3A%2F%2Fimg%2Etest%2F" + id + "%2Ejpg%22%2C"
              "%22isShow%22%3A%221%22%2C%22type%22%3A%220%22%2C%22condition%22%3A%22%22%2C"
              "%22childs%22%3A%5B%5D%7D%5D%7D&cats-del=&_tb_token_=e8b3f1a05c7d2");

    // The category page is fetched once, with the seller admin page as Referer.
    const HttpRequest page = Only(kCategoryHost, "/shop_category.htm");
    EXPECT_EQ(page.Header("Referer"), "http://mai.taobao.com/seller_admin.htm?");
    // Categories() gives one "name<picture address" entry per category: the old three are gone and
    // the new one points at the uploaded picture.
    EXPECT_EQ(Categories(), (std::vector<std::string>{Utf8("衣服<http://img.test/") + id + ".jpg"}));
}

TEST_F(PublishRequests, ThemeAndPublishCarryTheTokenUnencodedAndEncodedRespectively) {
    {
        auto lock = m_shop.Lock();
        // A token with "-" and "_" makes its encoding visible: it appears raw in the theme query
        // and as %2D and %5F in the publish body.
        m_shop.formToken = "Ab-9_x";
    }
    MakePicture("tpl/head/head.gif");
    WriteFile("tpl/main/code.txt", "<p>hello</p>");
    // Only the first line of the colour file is used as the theme id; the CR LF and the second
    // line do not reach the theme request.
    WriteFile("tpl/colorid.txt", "12\r\nsecond line\r\n");
    ASSERT_EQ(Publish(true, false, true, false), 1);

    const HttpRequest theme = Only(kDesignHost, "/shop/sup/super_theme_common.do");
    EXPECT_EQ(theme.method, "GET");
    EXPECT_EQ(theme.query, "id=12&_tb_token_=Ab-9_x&method=setTheme&_input_charset=utf-8");
    EXPECT_EQ(theme.Header("Referer"), "http://wangpu.taobao.com/shop/sup/super_theme.htm");

    std::vector<HttpRequest> publishes;
    // The design page is also fetched with GET to be read, so only the POST counts as the publish.
    for (const HttpRequest& request : m_server.RequestsTo(kDesignHost, "/shop/design.htm"))
        if (request.method == "POST") publishes.push_back(request);
    ASSERT_EQ(publishes.size(), 1u);
    EXPECT_EQ(publishes[0].query, "action=shop/page_action&event_submit_do_publish=anything&_input_charset=utf-8");
    // The body encodes "/" as well: shop/page_action becomes shop%2Fpage_action, while the same
    // value in the query stays unencoded.
    EXPECT_EQ(publishes[0].body, "_tb_token_=Ab%2D9%5Fx&action=shop%2Fpage_action");
    EXPECT_EQ(publishes[0].Header("Referer"), "http://wangpu.taobao.com/shop/design.htm");
    EXPECT_EQ(publishes[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(publishes[0].Header("x-requested-with"), "XMLHttpRequest");

    // Every form post carried the token the marketplace wants, however it was encoded.
    auto lock = m_shop.Lock();
    EXPECT_EQ(m_shop.themeId, "12");
    EXPECT_FALSE(m_shop.shopSign.bytes.empty());
    // One code line, so one CR LF, stored as two blanks.
    EXPECT_EQ(m_shop.FindModule("201")->content, "<p>hello</p>  ");
    EXPECT_TRUE(m_shop.published);
}

TEST_F(PublishRequests, PictureSpaceIsListedAndCleanedByNameInRounds) {
    {
        auto lock = m_shop.Lock();
        // With at most two pictures per listing, five matching pictures need several rounds of
        // listing and deleting.
        m_shop.picturesPerListing = 2;
        for (int i = 0; i < 5; ++i) m_shop.AddPicture("ornamain" + std::to_string(i) + ".jpg", "x");
        // A picture whose name lacks the query prefix must survive, since the cleanup lists by
        // name.
        m_shop.AddPicture("ornaleft0.jpg", "x");
    }
    // The design page is read first because the listing body carries the form token; the requests
    // it made are then cleared so only the cleanup is counted.
    ASSERT_TRUE(m_upload.LoadDesignPage(false));
    m_server.ClearRequests();
    EXPECT_TRUE(m_upload.DeletePictures("ornamain"));

    const std::vector<HttpRequest> listings = m_server.RequestsTo(kPictureHost, "/picture/pic/home.htm");
    const std::vector<HttpRequest> deletions = m_server.RequestsTo(kPictureHost, "/picture/delete_picture.htm");
    // Each round lists up to two matches and deletes them; the loop ends when a listing comes back
    // empty. With five pictures: 2, 2, 1, then 0 — four listings and three deletions.
    EXPECT_EQ(listings.size(), 4u) << "three rounds of two, two and one, and the empty listing";
    ASSERT_EQ(deletions.size(), 3u);
    EXPECT_EQ(listings[0].body,
              "_tb_token_=e8b3f1a05c7d2&batch=false&disType=1&order=0&cat_id=-1&query=ornamain&query_type=1"
              "&cat_expand=");
    EXPECT_EQ(listings[0].Header("Referer"), "http://tadget.taobao.com/picture/pic/home.htm");
    EXPECT_EQ(listings[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(deletions[0].query, "_input_charset=utf-8");
    // Each picture id is sent as a separate del_ids field in the same form.
    EXPECT_EQ(deletions[0].body, "del_ids=100001&del_ids=100002&_j=0");
    EXPECT_EQ(deletions[2].body, "del_ids=100005&_j=0");
    EXPECT_EQ(deletions[0].Header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(deletions[0].Header("x-requested-with"), "XMLHttpRequest");
    auto lock = m_shop.Lock();
    // Only the picture outside the "ornamain" name query is left.
    ASSERT_EQ(m_shop.pictures.size(), 1u);
    EXPECT_EQ(m_shop.pictures[0].name, "ornaleft0.jpg");
}

}  // namespace
}  // namespace publish_test
