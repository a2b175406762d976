// The demonstration's publish: the sample template package drawn by scripts/make-sample-template,
// published with every box ticked to the simulator's sample shop (support edition), leaves the
// shop decorated: banner, both custom areas rewritten with the uploaded pictures' addresses and the
// shop's identity, earlier pictures and categories replaced by the package's, items sorted, theme
// set, design published.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "PublishFixture.h"
#include "marketsim/SampleShop.h"

namespace publish_test {
namespace {

class SamplePublish : public PublishFixture {
protected:
    void SetUp() override {
        PublishFixture::SetUp();
        if (HasFatalFailure()) return;
        {
            auto lock = m_shop.Lock();
            m_shop.edition = 0;
        }
        marketsim::FillSampleShop(m_shop);
        const std::string command = std::string("'") + ORNAVEL_FIXTURES + "/../../scripts/make-sample-template' '" +
                                    Package() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Content of the first custom module of a body region.
    std::string CustomContent(const std::string& region) {
        auto lock = m_shop.Lock();
        for (marketsim::ShopModule* module : m_shop.ModulesIn(marketsim::ShopSection::Body, region))
            if (module->prototypeId == "3") return module->content;
        return "(no custom module in " + region + ")";
    }

    bool HasPicture(const std::string& utf8Name) {
        auto lock = m_shop.Lock();
        return Picture(utf8Name) != nullptr;
    }

    // Category names of each product, by title.
    std::map<std::string, std::vector<std::string>> ProductCategories() {
        auto lock = m_shop.Lock();
        std::map<std::string, std::vector<std::string>> found;
        for (const marketsim::ShopProduct& product : m_shop.products) {
            std::vector<std::string>& names = found[product.title];
            for (const std::string& id : product.categoryIds)
                if (const marketsim::ShopCategory* category = m_shop.FindCategory(id)) names.push_back(category->name);
        }
        return found;
    }
};

TEST_F(SamplePublish, EveryAreaOfTheSampleTemplateReachesTheSampleShop) {
    ASSERT_EQ(Publish(true, true, true, true), 1);

    const std::vector<std::string> log = LogLinesWritten();
    for (const char* failure : {"请先登录", "找不到 head.gif", "main目录下找不到html代码文件", "找不到main目录",
                                "修改主页面出错。", "宝贝归类失败。"})
        for (const std::string& line : log) EXPECT_NE(line, failure);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "完成宝贝归类,分类需要10分钟左右才能生效。");

    // Main area: every picture reference and placeholder replaced.
    const std::string main = CustomContent("main");
    for (const char* picture : {"banner.jpg", "divider.gif", "item1.jpg", "item2.jpg", "item3.jpg", "item4.jpg"}) {
        SCOPED_TRACE(picture);
        const std::string address = PictureUrl(std::string("ornamain") + picture);
        EXPECT_NE(main.find("src=\"" + address + "\""), std::string::npos) << main;
        EXPECT_EQ(main.find(std::string("src=\"") + picture), std::string::npos) << main;
    }
    EXPECT_EQ(main.find("{"), std::string::npos) << main;
    EXPECT_NE(main.find("href=\"http://shop57301428.taobao.com/search.htm?shop_id=57301428&amp;"), std::string::npos)
        << main;
    EXPECT_NE(main.find(Utf8("店铺编号 57301428")), std::string::npos) << main;
    // Left area: its own pictures, under their own prefix.
    const std::string left = CustomContent("sub");
    for (const char* picture : {"service.gif", "collect.gif"})
        EXPECT_NE(left.find("src=\"" + PictureUrl(std::string("ornaleft") + picture) + "\""), std::string::npos) << left;

    // Earlier publishes' pictures are gone, the seller's own photos stay.
    for (const char* earlier : {"ornamainsale.jpg", "ornamainhot.jpg", "ornaclass新品.jpg"})
        EXPECT_FALSE(HasPicture(Utf8(earlier))) << earlier;
    EXPECT_TRUE(HasPicture(Utf8("店铺logo.png")));

    // The hand-made categories are replaced by the package's, each with its picture; sub-categories
    // come in the folder's listing order (by UTF-16 code unit: 夹 before 衬, 围 before 帽).
    std::vector<std::string> expected;
    for (const char* name : {"女装", "  女装-T恤", "  女装-半身裙", "  女装-连衣裙", "男装", "  男装-夹克", "  男装-衬衫",
                             "鞋靴", "  鞋靴-凉鞋", "  鞋靴-运动鞋", "配饰", "  配饰-围巾", "  配饰-帽子"}) {
        const std::string utf8 = Utf8(name);
        const std::string title = utf8.substr(utf8.find_first_not_of(' '));
        expected.push_back(utf8 + "<" + PictureUrl("ornaclass" + title + ".jpg"));
    }
    EXPECT_EQ(Categories(), expected);

    // Items went into the category their title names (the part after "-" for a sub-category);
    // titles that name none stay uncategorised.
    const std::map<std::string, std::vector<std::string>> sorted = ProductCategories();
    const struct {
        const char* title;
        const char* category;  // "" for none
    } rows[] = {
        {"2024夏季新款碎花雪纺连衣裙", "女装-连衣裙"},
        {"大码女装宽松连帽卫衣", "女装"},
        {"男士商务休闲长袖衬衫", "男装-衬衫"},
        {"冬季加绒保暖鞋靴雪地靴", "鞋靴"},
        {"真丝印花长款围巾", "配饰-围巾"},
        {"不锈钢真空保温杯", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        const auto product = sorted.find(Utf8(row.title));
        ASSERT_NE(product, sorted.end());
        EXPECT_EQ(product->second, *row.category ? std::vector<std::string>{Utf8(row.category)}
                                                 : std::vector<std::string>{});
    }
    std::size_t categorised = 0;
    for (const auto& product : sorted) categorised += product.second.empty() ? 0 : 1;
    EXPECT_EQ(categorised, 28u);

    {
        auto lock = m_shop.Lock();
        EXPECT_EQ(m_shop.shopSign.bytes, ScratchFolder::Read(Package() + "/head/head.gif"));
        EXPECT_EQ(m_shop.themeId, "12");
        EXPECT_TRUE(m_shop.published);
        // Categories ticked on a support-edition shop: the library put an item recommendation
        // module into the left column.
        std::vector<std::string> leftColumn;
        for (marketsim::ShopModule* module : m_shop.ModulesIn(marketsim::ShopSection::Body, "sub"))
            leftColumn.push_back(module->prototypeId);
        EXPECT_EQ(leftColumn, (std::vector<std::string>{"6", "3"}));
    }
    ASSERT_EQ(m_shopPages.size(), 1u);
    EXPECT_EQ(m_shopPages[0].rfind("http://shop57301428.taobao.com?t=", 0), 0u) << m_shopPages[0];
}

}  // namespace
}  // namespace publish_test
