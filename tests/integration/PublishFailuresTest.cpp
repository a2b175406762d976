// Publishes that meet bad input or a misbehaving marketplace: each ends with the result and the
// log lines of the step that met it, never a crash or a hang. Also the cases where the publisher
// keeps the shop sound: a category folder without its picture, failed picture uploads, a picture
// space that never empties, and markers at the very start of an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "PublishFixture.h"
#include "StderrCapture.h"
#include "marketsim/DesignPages.h"
#include "marketsim/PageText.h"

namespace publish_test {
namespace {

using marketsim::HttpRequest;
using marketsim::HttpResponse;

// Fixture adding two helpers over PublishFixture: a design page route that a test can replace, and
// a filter that keeps only the POSTs a given host and path received.
class PublishFailures : public PublishFixture {
protected:
    // Answers the program's design page with `html` (GBK bytes, as this program's literals are).
    void ServeDesignPage(const std::string& html) {
        // The route replaces the marketplace's design page. A GET gets `html` unchanged, and a
        // POST, the publish, gets a JSON answer. A test can thus feed a page without module
        // addresses, or with markers at byte zero, while the publish still answers. `html` is
        // captured by value, so the route outlives the argument.
        m_server.Route(kDesignHost, "/shop/design.htm", [html](const HttpRequest& request) {
            if (request.method == "POST") return HttpResponse::Text("{\"message\":\"操作成功\"}");
            return HttpResponse::Text(html);
        });
    }

    // Keeps the server's recorded order. GETs to the same path, such as design page loads, are
    // dropped.
    std::vector<HttpRequest> Posts(const std::string& host, const std::string& path) const {
        std::vector<HttpRequest> posts;
        for (const HttpRequest& request : m_server.RequestsTo(host, path))
            if (request.method == "POST") posts.push_back(request);
        return posts;
    }
};

// With no package folder the main-page step still deletes the old pictures first. It then finds no
// code file and returns 0 before any design POST, and no shop page address is posted to the
// window.
TEST_F(PublishFailures, MissingPackageStopsTheMainPageForWantOfCode) {
    GiveShopModules(0);
    EXPECT_EQ(Publish(true, false, false, false, "no-such-package"), 0);
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"正在删除所有主页面图片", "main目录下找不到html代码文件"}));
    EXPECT_TRUE(Posts(kDesignHost, "/shop/design.htm").empty()) << "no publish";
    EXPECT_TRUE(m_shopPages.empty());
}

TEST_F(PublishFailures, MissingPackageLeavesTheShopWithoutCategories) {
    GiveShopModules(0);
    {
        auto lock = m_shop.Lock();
        m_shop.AddCategory("old", "", "");
    }
    // The result is 1 because deleting and then saving an empty list succeeds. saves[1] is the
    // second category save, and its data field is the URL-encoded form of {"items":[]}.
    EXPECT_EQ(Publish(false, true, false, false, "no-such-package"), 1);
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"正在删除所有分类图片", "正在删除所有分类", "上传分类成功",
                                                            "正在为宝贝归类...", "宝贝归类失败。"}));
    const std::vector<HttpRequest> saves = Posts(kCategoryHost, "/shopCategory.htm");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_NE(saves[1].body.find("&data=%7B%22items%22%3A%5B%5D%7D&"), std::string::npos) << saves[1].body;
    EXPECT_TRUE(Categories().empty());
}

TEST_F(PublishFailures, CodeWithBytesThatAreNotGbkIsSentAsItsBytes) {
    GiveShopModules(0);
    WriteFile("tpl/main/code.txt", std::string("\x81\x20<b>\xff\xfe</b>"));
    ASSERT_EQ(Publish(true, false, false, false), 1);
    const std::vector<HttpRequest> saves = Posts(kDesignHost, "/common/edit_module.htm");
    ASSERT_EQ(saves.size(), 1u);
    // Traced: 0x81 goes as %81, and the following 0x20 is a plain space sent as "+", not half of a
    // pair. "<b>" is percent-encoded and 0xFF 0xFE go as %FF%FE. The closing "++" are the two
    // spaces the saved content ends with, also seen in Region() results.
    const std::string summary = "&summary=%81+%3Cb%3E%FF%FE%3C%2Fb%3E++";
    EXPECT_EQ(saves[0].body.substr(saves[0].body.size() - summary.size()), summary);
}

// Edition 1 takes another save path than edition 0 above. Only the leading "<b>" is compared, so
// what becomes of the invalid bytes after it is left open.
TEST_F(PublishFailures, CodeWithBytesThatAreNotGbkGoesThroughTheLibraryToo) {
    GiveShopModules(1);
    WriteFile("tpl/main/code.txt", std::string("<b>\x81\x20\xff</b>"));
    ASSERT_EQ(Publish(true, false, false, false), 1);
    auto lock = m_shop.Lock();
    EXPECT_EQ(m_shop.FindModule("201")->content.substr(0, 3), "<b>");
    EXPECT_TRUE(m_shop.published);
}

// The file still goes up, in exactly one upload request with the form field w set to 0. Its
// address replaces the src, under the "ornamain" prefix plus the file name.
TEST_F(PublishFailures, PictureThatCannotBeDecodedIsUploadedWithWidthZero) {
    GiveShopModules(0);
    WriteFile("tpl/main/broken.jpg", "this is not a picture");
    WriteFile("tpl/main/code.txt", "<img src=\"broken.jpg\">");
    ASSERT_EQ(Publish(true, false, false, false), 1);
    const std::vector<HttpRequest> uploads = m_server.RequestsTo(kPictureHost, "/picture/uploadForActiveX.htm");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].body.find("name=\"w\"\r\n\r\n0\r\n"), std::string::npos);
    EXPECT_EQ(Region("main")[0], "3:<img src=\"" + PictureUrl("ornamainbroken.jpg") + "\">  ");
}

// The page holds only the token. The shop sign and the main-page pictures still go up before the
// main-page save fails, and the run returns 0.
TEST_F(PublishFailures, DesignPageWithoutModuleAddressesStopsAtTheMainPage) {
    ServeDesignPage("<html><body><input type=\"hidden\" name=\"_tb_token_\" value=\"e8b3f1a05c7d2\"></body></html>");
    WriteFullPackage();
    EXPECT_EQ(Publish(true, false, true, true), 0);
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"正在上传 " + Package() + "/head/head.gif",
                                                            "正在删除所有主页面图片", "正在上传 logo.gif",
                                                            "正在上传 top.jpg", "修改主页面出错。"}));
    // Without the head module's address the shop sign form goes to the design host's root, with
    // empty numbers.
    const std::vector<HttpRequest> signs = Posts(kDesignHost, "/");
    ASSERT_EQ(signs.size(), 1u);
    // The pageId field is empty: header end, blank line, no value, CRLF.
    EXPECT_NE(signs[0].body.find("name=\"pageId\"\r\n\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(m_server.RequestsTo(kDesignHost, "/common/edit_module.htm").empty());
}

// With only the left box ticked and no left module address, the step logs just its closing line
// and returns 1. side.png is never uploaded, since the picture host sees no request on any path.
TEST_F(PublishFailures, DesignPageWithoutLeftModuleOnlyEndsTheLeftStep) {
    ServeDesignPage("<html><body><input type=\"hidden\" name=\"_tb_token_\" value=\"e8b3f1a05c7d2\"></body></html>");
    WriteFullPackage();
    EXPECT_EQ(Publish(false, false, false, true), 1);
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"完成左侧自定义区。"}));
    EXPECT_TRUE(m_server.RequestsTo(kPictureHost, "*").empty());
}

TEST_F(PublishFailures, MarketplaceThatFailsEveryRequestMeansNotLoggedIn) {
    GiveShopModules(0);
    WriteFullPackage();
    // Every host and path answers 500. The first failure is read as a missing login, so the run
    // logs that one line, returns 0 and tries no step.
    m_server.AddFault("*", "*", marketsim::Fault{marketsim::FaultKind::Status, 500, -1});
    EXPECT_EQ(Publish(true, true, true, true), 0);
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"请先登录"}));
}

TEST_F(PublishFailures, MarketplaceThatNeverAnswersIsGivenUpOnAfterTheTimeout) {
    GiveShopModules(0);
    WriteFullPackage();
    // Short timeouts let the silent fault end the run quickly. TearDown puts them back to 60, 60
    // for later tests.
    plat::net::SetTimeouts(2, 1);
    m_server.AddFault("*", "*", marketsim::Fault{marketsim::FaultKind::Silent, 0, -1});
    EXPECT_EQ(Publish(true, true, true, true), 0);
    EXPECT_EQ(LogLinesWritten(), (std::vector<std::string>{"请先登录"}));
}

TEST_F(PublishFailures, FailedPictureUploadsLeaveEmptyAddressesNotEarlierOnes) {
    GiveShopModules(0);
    WriteFullPackage();
    // The first picture of the run goes up; every later one is refused.
    std::atomic<int> uploads{0};
    // The counter is shared with the route, which the server calls for each upload. Only the first
    // call gets an address.
    m_server.Route(kPictureHost, "/picture/uploadForActiveX.htm", [&uploads](const HttpRequest&) {
        return HttpResponse::Text(++uploads == 1 ? "<URL>http://img.test/first.jpg</URL>" : "<msg>full</msg>");
    });
    // Traced: logo.gif takes first.jpg, top.jpg is refused and gets an empty src, and the
    // placeholders become the shop address and number. Category pictures are all refused, so each
    // category below ends with a bare "<".
    ASSERT_EQ(Publish(true, true, false, false), 1);

    // logo.gif is listed first.
    EXPECT_EQ(Region("main")[0], "3:<img src=\"\">  <a href=\"http://shop57301428.taobao.com\">57301428</a>"
                                 "<img src=\"http://img.test/first.jpg\">  ");
    EXPECT_EQ(Categories(), (std::vector<std::string>{Utf8("衣服<"), Utf8("  衣服-上衣<"), Utf8("鞋子<")}));
}

// 01衣服 lacks its folder picture, so the folder is reported and left out together with 衣服-上衣.jpg.
// In 02鞋子 the log reports 鞋子.png, while 球鞋.png becomes a top category and 鞋子-跑鞋.png its
// sub-category.
TEST_F(PublishFailures, CategoryFolderWithoutItsPictureIsReportedAndLeftOut) {
    GiveShopModules(0);
    MakePicture("tpl/class/01衣服/衣服-上衣.jpg");
    MakePicture("tpl/class/02鞋子/鞋子.png");
    MakePicture("tpl/class/02鞋子/球鞋.png");
    MakePicture("tpl/class/02鞋子/鞋子-跑鞋.png");
    ASSERT_EQ(Publish(false, true, false, false), 1);

    EXPECT_EQ(LogLinesWritten(),
              (std::vector<std::string>{"正在删除所有分类图片", "正在删除所有分类",
                                        "发现分类错误." + Package() + "/class/01衣服", "正在上传 球鞋.png",
                                        "发现分类错误." + Package() + "/class/02鞋子/鞋子.png",
                                        "正在上传 鞋子-跑鞋.png", "上传分类成功",
                                        "正在为宝贝归类...", "宝贝归类失败。"}));
    // The marketplace took the data: it is valid JSON.
    EXPECT_EQ(Categories(), (std::vector<std::string>{Utf8("球鞋<") + PictureUrl(Utf8("ornaclass球鞋.png")),
                                                      Utf8("  鞋子-跑鞋<") + PictureUrl(Utf8("ornaclass鞋子-跑鞋.png"))}));
}

TEST_F(PublishFailures, PictureSpaceThatNeverEmptiesIsGivenUpOnAfterABoundedNumberOfRounds) {
    GiveShopModules(0);
    {
        auto lock = m_shop.Lock();
        // The shop answers each delete but keeps the picture, so every listing still shows it.
        m_shop.keepsDeletedPictures = true;
        m_shop.AddPicture("ornamainstuck.jpg", "x");
    }
    ASSERT_TRUE(m_upload.LoadDesignPage(false));
    // DeletePictures gives up with false after exactly kMaxDeleteRounds delete requests rather
    // than looping.
    EXPECT_FALSE(m_upload.DeletePictures("ornamain"));
    EXPECT_EQ(m_server.RequestsTo(kPictureHost, "/picture/delete_picture.htm").size(),
              size_t(CUpLoad::kMaxDeleteRounds));
}

TEST_F(PublishFailures, UnconfirmedDeletionStopsTheCleanUp) {
    GiveShopModules(0);
    {
        auto lock = m_shop.Lock();
        m_shop.AddPicture("ornamainold.jpg", "x");
    }
    m_server.AddFault(kPictureHost, "/picture/delete_picture.htm", marketsim::Fault{marketsim::FaultKind::Status, 503, -1});
    ASSERT_TRUE(m_upload.LoadDesignPage(false));
    EXPECT_FALSE(m_upload.DeletePictures("ornamain"));
    // The 503 leaves the deletion unconfirmed, so the clean-up stops after its first listing with
    // no second round.
    EXPECT_EQ(m_server.RequestsTo(kPictureHost, "/picture/pic/home.htm").size(), 1u);
}

TEST_F(PublishFailures, MarkersAtTheVeryStartOfAnAnswerCount) {
    GiveShopModules(0);
    // Publish confirmation at the first byte.
    m_server.Route(kDesignHost, "/shop/design.htm", [this](const HttpRequest& request) {
        // The confirmation text sits at offset 0, so a search that treated position 0 as "not
        // found" would miss it.
        if (request.method == "POST") return HttpResponse::Text("操作成功");
        auto lock = m_shop.Lock();
        return HttpResponse::Text(marketsim::Gbk(marketsim::DesignPageHtml(m_shop)));
    });
    ASSERT_TRUE(m_upload.LoadDesignPage(false));
    EXPECT_TRUE(m_upload.PublishDesign());

    // The old-editor offer and the left region at the first byte of the page.
    const std::string token = "<input type=\"hidden\" name=\"_tb_token_\" value=\"tok1\">";
    ServeDesignPage("回到旧版<a href=\"/back.htm?sid=s9&x=1\"></a>" + token);
    ASSERT_TRUE(m_upload.LoadDesignPage(true));
    const std::vector<HttpRequest> feedback = Posts(kSiteAdminHost, "/userback/saveBackComment.htm");
    ASSERT_EQ(feedback.size(), 1u);
    // The feedback body starts with the page's token and the sid taken from the offer's link.
    EXPECT_EQ(feedback[0].body.substr(0, 25), "_tb_token_=tok1&sid=s9&co");

    // The module attributes open the page, and the left region's data-uri must still be read.
    ServeDesignPage("data-modules=\"sub\" data-prototypeid=\"3\" data-uri=\"/m?pageId=1&moduleId=2\">" + token);
    ASSERT_TRUE(m_upload.LoadDesignPage(true));
    EXPECT_EQ(m_upload.m_strLeftUri, "/m?pageId=1&moduleId=2");
}

TEST_F(PublishFailures, UpgradeOfferAtTheVeryStartOfTheSaveAnswerIsFollowed) {
    GiveShopModules(0);
    WriteFile("tpl/main/code.txt", "<p>x</p>");
    // Every save answer carries the offer, yet the program follows it once: one upgrade request,
    // then one more save.
    m_server.Route(kDesignHost, "/common/edit_module.htm", [](const HttpRequest&) {
        return HttpResponse::Text("升级到旺铺<script>var updateUrl = '/shop/up.htm';</script>");
    });
    ASSERT_EQ(Publish(true, false, false, false), 1);
    EXPECT_EQ(m_server.RequestsTo(kDesignHost, "/shop/up.htm").size(), 1u);
    EXPECT_EQ(m_server.RequestsTo(kDesignHost, "/common/edit_module.htm").size(), 2u);
}

TEST_F(PublishFailures, PublishTheMarketplaceDoesNotConfirmIsToldButTheWorkflowRanToItsEnd) {
    GiveShopModules(0);
    WriteFullPackage();
    const auto unconfirmedLines = [this] {
        const std::vector<std::string> lines = LogLinesWritten();
        return std::count(lines.begin(), lines.end(), std::string(CUpLoad::kPublishNotConfirmed));
    };
    // Without a box ticked the design page is not read: no token, and the marketplace refuses.
    ASSERT_EQ(Publish(false, false, false, false), 1);
    // With no box ticked the design page is not read, so the publish has no token and is refused.
    // Even so, the run returns 1 and its last log line is the unconfirmed notice.
    EXPECT_FALSE(m_upload.LastPublishConfirmed());
    ASSERT_FALSE(LogLinesWritten().empty());
    EXPECT_EQ(LogLinesWritten().back(), CUpLoad::kPublishNotConfirmed);
    EXPECT_FALSE(m_shop.published);

    ASSERT_EQ(Publish(true, false, false, false), 1);
    EXPECT_TRUE(m_upload.LastPublishConfirmed());
    EXPECT_TRUE(m_shop.published);
    // LogLines keeps lines across both runs. A count of 1 means the second, confirmed publish
    // added none.
    EXPECT_EQ(unconfirmedLines(), 1) << "a confirmed publish adds no such line";
}

TEST_F(PublishFailures, UpgradeOfferWithAnEmptyAddressRequestsTheDesignHostsRootAndSavesAgain) {
    GiveShopModules(0);
    WriteFile("tpl/main/code.txt", "<p>x</p>");
    m_server.Route(kDesignHost, "/common/edit_module.htm", [](const HttpRequest&) {
        return HttpResponse::Text("<p>升级到旺铺</p><script>var updateUrl = '';</script>");
    });
    ASSERT_EQ(Publish(true, false, false, false), 1);
    // Only root and save requests to the design host are collected, in the server's order.
    std::vector<std::string> sequence;
    for (const HttpRequest& request : m_server.Requests())
        if (request.host == kDesignHost && (request.path == "/" || request.path == "/common/edit_module.htm"))
            sequence.push_back(request.method + " " + request.target);
    const std::string root = std::string("http://") + kDesignHost + "/";
    ASSERT_EQ(sequence.size(), 3u);
    // An empty updateUrl leads to a GET of the design host's root, written as the full address
    // rather than a path.
    EXPECT_EQ(sequence[1], "GET " + root);
    EXPECT_EQ(sequence[0].substr(0, 5), "POST ");
    EXPECT_EQ(sequence[2], sequence[0]) << "the same save is sent once more";
}

}  // namespace
}  // namespace publish_test
