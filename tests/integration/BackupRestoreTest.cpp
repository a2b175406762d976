// Backup, restore and dry run against the simulated marketplace: a publish followed by a restore
// gives back the shop as it was (compared by content, not ids), also when the restore was cut off
// half-way and run again; a dry run and the refused restores change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PublishFixture.h"
#include "backup/BackupStore.h"
#include "backup/PublishPlan.h"
#include "backup/ShopBackup.h"
#include "backup/ShopRestore.h"
#include "platform/fs.h"

namespace publish_test {
namespace {

// Each test starts from a shop as a seller left it before any publish: main and left modules
// showing pictures, a picture of the seller's own, and three categories holding products, so
// Describe has something to compare after a publish and a restore.
class BackupRestore : public PublishFixture {
protected:
    void SetUp() override {
        PublishFixture::SetUp();
        // A failing ASSERT in the base SetUp only returns from that function, so this keeps the
        // shop from being filled on a fixture that is already broken.
        if (HasFatalFailure()) return;
        GiveShopModules(0);
        // The lock is held to the end of SetUp and covers every change to the simulated shop
        // below.
        auto lock = m_shop.Lock();
        const std::string mainPicture = m_shop.AddPicture("ornamainold.jpg", "OLD-MAIN-BYTES").url;
        const std::string leftPicture = m_shop.AddPicture("ornaleftold.gif", "OLD-LEFT-BYTES").url;
        const std::string classPicture = m_shop.AddPicture(Utf8("ornaclass旧.jpg"), "OLD-CLASS-BYTES").url;
        // No module or category refers to this picture, so the dry run leaves it out of the
        // pictures deleted: three, not four.
        m_shop.AddPicture("seller.jpg", "THE-SELLER'S-OWN");
        // Module 201 quotes its picture in double quotes and mixes CRLF with an ampersand, while
        // module 203 uses single quotes, so the restore must bring back each address form and the
        // text exactly.
        m_shop.FindModule("201")->content = "<img src=\"" + mainPicture + "\">\r\n<p>" + Utf8("旧的主页 & 说明") + "</p>";
        m_shop.FindModule("203")->content = "<img src='" + leftPicture + "'>";
        // The returned ids only link the sub-category and the products. Describe compares by name,
        // since a restore makes new ids.
        const std::string old = m_shop.AddCategory(Utf8("旧分类"), "", classPicture).id;
        const std::string sub = m_shop.AddCategory(Utf8("旧分类-子"), old, "").id;
        // This picture is on another host and is not one of the shop's pictures, so it has no name
        // in Describe's map and its address stays as written.
        const std::string other = m_shop.AddCategory(Utf8("其他 <特价>"), "", "http://elsewhere.test/x.png").id;
        m_shop.AddProduct("5201", Utf8("衣服上衣一号"));
        m_shop.AddProduct("5202", Utf8("鞋子二号"));
        m_shop.AddProduct("5203", Utf8("帽子三号"));
        m_shop.AssignCategory("5201", old);
        m_shop.AssignCategory("5202", sub);
        m_shop.AssignCategory("5203", other);
        // Product 5203 is in two categories, so its id shows in both category lines.
        m_shop.AssignCategory("5203", old);
    }

    // The shop by content: modules in layout order with picture addresses shown as the pictures'
    // names, the pictures (name and bytes), the category tree with its pictures and items.
    std::vector<std::string> Describe() {
        auto lock = m_shop.Lock();
        // Maps each picture address to its bracketed name, because addresses change when a picture
        // is uploaded again but names do not.
        std::map<std::string, std::string> names;
        std::vector<std::string> lines;
        for (const marketsim::ShopPicture& picture : m_shop.pictures) {
            names[picture.url] = "[" + picture.name + "]";
            lines.push_back("picture " + picture.name + "=" + picture.bytes);
        }
        // Only the picture lines are sorted, before the modules and categories are appended.
        // Upload order therefore does not matter, while module and category order still does.
        std::sort(lines.begin(), lines.end());
        for (const marketsim::ShopModule& module : m_shop.modules)
            lines.push_back("module " + std::to_string(static_cast<int>(module.section)) + module.region + "/" +
                            module.prototypeId + ":" + ReplaceAddresses(module.content, names));
        for (const marketsim::ShopCategory& category : m_shop.categories) {
            // A category whose parent id finds no category is described by its own name alone.
            const marketsim::ShopCategory* parent = m_shop.FindCategory(category.parentId);
            std::string line = "category " + (parent ? parent->name + "/" : "") + category.name + "<" +
                               ReplaceAddresses(category.pictureUrl, names) + " items";
            for (const marketsim::ShopProduct& product : m_shop.products)
                if (std::count(product.categoryIds.begin(), product.categoryIds.end(), category.id)) line += " " + product.id;
            lines.push_back(line);
        }
        return lines;
    }

    std::string BackUp() {
        std::string folder, error;
        // This uses EXPECT, not ASSERT, because ASSERT only works in functions returning void. On
        // failure the empty folder is returned, and the tests check for it.
        EXPECT_TRUE(BackUpShop(m_upload, m_files.PathOf("backups"), folder, error)) << error;
        return folder;
    }

    // "METHOD host path" of the requests that asked the marketplace to change the shop.
    std::vector<std::string> ChangingRequests() const {
        std::vector<std::string> lines;
        for (const marketsim::HttpRequest& request : m_server.ChangingRequests())
            lines.push_back(request.method + " " + request.host + request.path);
        return lines;
    }
};

TEST_F(BackupRestore, PublishThenRestoreGivesBackTheShop) {
    const std::vector<std::string> before = Describe();
    const std::string folder = BackUp();
    ASSERT_FALSE(folder.empty());
    // The listing for this shop holds exactly the one backup just made.
    EXPECT_EQ(ListBackups(m_files.PathOf("backups"), m_shop.shopId), std::vector<std::string>{folder});

    WriteFullPackage();
    ASSERT_EQ(Publish(true, true, false, true), 1);
    // Without this check, the equality after the restore would prove nothing.
    ASSERT_NE(Describe(), before);  // the publish did change the shop

    std::string error;
    EXPECT_TRUE(RestoreShop(m_upload, folder, m_log, error)) << error;
    EXPECT_EQ(Describe(), before);
    const std::vector<std::string> log = LogLinesWritten();
    ASSERT_FALSE(log.empty());
    // The last log line is the restore's completion message.
    EXPECT_EQ(log.back(), "恢复完成");
    auto lock = m_shop.Lock();
    // The restore leaves the shop published, as the publish did.
    EXPECT_TRUE(m_shop.published);
}

TEST_F(BackupRestore, RestoreBringsBackModulesThePublishReplacedOnAStandardShop) {
    {
        auto lock = m_shop.Lock();
        m_shop.edition = 1;  // the library's folder upload replaces the left area's custom module
    }
    const std::vector<std::string> before = Describe();
    const std::string folder = BackUp();
    WriteFullPackage();
    ASSERT_EQ(Publish(true, true, false, true), 1);
    {
        auto lock = m_shop.Lock();
        // Confirms the publish really removed module 203, so the restore has to create it again
        // rather than only refill it.
        ASSERT_EQ(m_shop.FindModule("203"), nullptr);
    }

    std::string error;
    EXPECT_TRUE(RestoreShop(m_upload, folder, m_log, error)) << error;
    EXPECT_EQ(Describe(), before);
    // Running the same backup a second time must leave the shop's content as it is.
    EXPECT_TRUE(RestoreShop(m_upload, folder, m_log, error)) << error;  // again: nothing more changes
    EXPECT_EQ(Describe(), before);
}

TEST_F(BackupRestore, RestoreCutOffHalfWayCompletesWhenRunAgain) {
    const std::vector<std::string> before = Describe();
    const std::string folder = BackUp();
    WriteFullPackage();
    ASSERT_EQ(Publish(true, true, false, true), 1);

    // The first module save fails: layout and pictures are back, code and categories are not.
    m_server.AddFault(kDesignHost, "/common/edit_module.htm", marketsim::Fault{marketsim::FaultKind::Status, 500, 1});
    std::string error;
    // The restore fails and its error names the module code step. The shop is left half-restored
    // and differs from before.
    EXPECT_FALSE(RestoreShop(m_upload, folder, m_log, error));
    EXPECT_NE(error.find("恢复模块代码失败"), std::string::npos) << error;
    EXPECT_NE(Describe(), before);

    // The fault answered only the first save, so this second run finds layout and pictures already
    // back and completes the rest.
    EXPECT_TRUE(RestoreShop(m_upload, folder, m_log, error)) << error;
    EXPECT_EQ(Describe(), before);
}

TEST_F(BackupRestore, DryRunPlansThePublishAndChangesNothing) {
    WriteFullPackage();
    const std::vector<std::string> before = Describe();
    // Cleared so that ChangingRequests reports only what the planning sent.
    m_server.ClearRequests();
    CPublishPlan plan;
    std::string error;
    const PublishAreas all{true, true, true, true};
    ASSERT_TRUE(PlanPublish(m_upload, Package(), all, plan, error)) << error;

    // Planning may read the shop but asks for no change at all.
    EXPECT_EQ(ChangingRequests(), std::vector<std::string>{});
    EXPECT_EQ(Describe(), before);
    // Modules come in the order sign, main, left, each with its area name in front of its module
    // id.
    ASSERT_EQ(plan.modulesReplaced.size(), 3u);
    EXPECT_EQ(plan.modulesReplaced[0].area + plan.modulesReplaced[0].moduleId, "shopSign101");
    EXPECT_EQ(plan.modulesReplaced[1].area + plan.modulesReplaced[1].moduleId, "main201");
    EXPECT_EQ(plan.modulesReplaced[2].area + plan.modulesReplaced[2].moduleId, "left203");
    EXPECT_EQ(plan.picturesDeleted, 3);   // the earlier publish's, not the seller's own
    EXPECT_EQ(plan.picturesUploaded, 7);  // sign, two main, one left, three category pictures
    EXPECT_EQ(plan.categoriesRemoved, (std::vector<std::string>{"旧分类", "旧分类-子", "其他 <特价>"}));
    EXPECT_EQ(plan.categoriesCreated, (std::vector<std::string>{"衣服", "衣服-上衣", "鞋子"}));

    // The JSON form keeps the same counts and module order, so modules[1] is main's 201.
    const nlohmann::json json = PublishPlanJson(plan);
    EXPECT_EQ(json["picturesDeleted"], 3);
    EXPECT_EQ(json["modules"][1]["moduleId"], "201");
    EXPECT_EQ(json["categoriesCreated"][0], Utf8("衣服"));

    CPublishPlan onlyMain;
    PublishAreas mainOnly;
    // All four areas are set, so this plan does not depend on PublishAreas' default values.
    mainOnly.shopSign = mainOnly.categories = mainOnly.leftArea = false;
    mainOnly.mainPage = true;
    ASSERT_TRUE(PlanPublish(m_upload, Package(), mainOnly, onlyMain, error));
    // With the main area alone, only the main module's picture is deleted out of the three earlier
    // ones. Of the seven uploads, only the two main pictures remain.
    EXPECT_EQ(onlyMain.picturesDeleted, 1);
    EXPECT_EQ(onlyMain.picturesUploaded, 2);
    EXPECT_TRUE(onlyMain.categoriesRemoved.empty());
    EXPECT_EQ(ChangingRequests(), std::vector<std::string>{});
}

TEST_F(BackupRestore, DamagedOrForeignBackupIsRefusedAndNothingChanges) {
    const std::string folder = BackUp();
    const std::vector<std::string> before = Describe();
    const std::string manifestPath = plat::fs::Join(folder, "manifest.json");
    std::string manifest;
    ASSERT_TRUE(plat::fs::ReadFile(manifestPath, manifest));
    // Finds the manifest's shopId entry, in the exact spacing the backup writes it.
    const size_t shopId = manifest.find("\"shopId\": \"" + m_shop.shopId + "\"");
    ASSERT_NE(shopId, std::string::npos);
    std::string foreign = manifest;
    // 11 is the length of the text from the opening quote of shopId through the quote before the
    // id: quote, six letters, quote, colon, space, quote. That text and the id are replaced by the
    // same prefix plus 1234, so the closing quote stays and only the id changes.
    foreign.replace(shopId, 11 + m_shop.shopId.size(), "\"shopId\": \"1234");

    const struct {
        const char* what;
        std::string manifest;
        const char* message;
    } cases[] = {
        {"cut short", manifest.substr(0, manifest.size() - 40), "备份已损坏"},
        {"not json", "\x01\x02", "备份已损坏"},
        {"another shop", foreign, "备份属于店铺 1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its manifest over the same backup, so one backup serves all three
        // cases.
        ASSERT_TRUE(plat::fs::WriteFile(manifestPath, c.manifest));
        // Cleared for each case, so each case's check sees only its own requests.
        m_server.ClearRequests();
        std::string error;
        EXPECT_FALSE(RestoreShop(m_upload, folder, m_log, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(ChangingRequests(), std::vector<std::string>{});
        EXPECT_EQ(Describe(), before);
    }
    std::string error;
    // A folder with no backup in it is refused, and the error names the file that was looked for.
    EXPECT_FALSE(RestoreShop(m_upload, m_files.PathOf("no-backup-here"), m_log, error));
    EXPECT_NE(error.find("manifest.json"), std::string::npos) << error;

    // A module that is not custom content cannot be made again with what the backup holds.
    ASSERT_TRUE(plat::fs::WriteFile(manifestPath, manifest));
    {
        auto lock = m_shop.Lock();
        ASSERT_TRUE(m_shop.RemoveModule("202"));
    }
    const std::vector<std::string> without202 = Describe();
    m_server.ClearRequests();
    // The refusal comes before any change is asked for, and the shop stays as it is without 202.
    EXPECT_FALSE(RestoreShop(m_upload, folder, m_log, error));
    EXPECT_NE(error.find("备份中的模块 202 已不在店铺页面上"), std::string::npos) << error;
    EXPECT_EQ(ChangingRequests(), std::vector<std::string>{});
    EXPECT_EQ(Describe(), without202);
}

TEST_F(BackupRestore, PicturesBeyondAFullListingThatTheShopShowsComeBack) {
    std::string shown;
    {
        auto lock = m_shop.Lock();
        // Adds 25 pictures to setup's four. Only picture 23 is shown, by module 201; the other new
        // pictures are referenced nowhere.
        for (int i = 0; i < 25; ++i) {
            const std::string url = m_shop.AddPicture("ornamain" + std::to_string(i) + ".jpg", "BYTES-" + std::to_string(i)).url;
            if (i == 23) shown = url;
        }
        m_shop.FindModule("201")->content = "<p><img src=\"" + shown + "\"></p>";
    }
    const std::string folder = BackUp();
    WriteFullPackage();
    ASSERT_EQ(Publish(true, false, false, false), 1);
    std::string error;
    ASSERT_TRUE(RestoreShop(m_upload, folder, m_log, error)) << error;

    auto lock = m_shop.Lock();
    const std::string content = m_shop.FindModule("201")->content;
    // When no picture's address matches, the default text names the module's content, so a failure
    // shows what module 201 holds.
    std::string bytes = "(no picture at the address in " + content + ")";
    for (const marketsim::ShopPicture& picture : m_shop.pictures)
        if (content == "<p><img src=\"" + picture.url + "\"></p>") bytes = picture.bytes;
    EXPECT_EQ(bytes, "BYTES-23");
}

TEST_F(BackupRestore, BackupOfAShopNotLoggedInFailsAndLeavesNoBackup) {
    {
        auto lock = m_shop.Lock();
        m_shop.loggedIn = false;
    }
    std::string folder, error;
    // A backup needs the session, and the folder out-parameter stays empty when it fails.
    EXPECT_FALSE(BackUpShop(m_upload, m_files.PathOf("backups"), folder, error));
    EXPECT_NE(error.find("请先登录"), std::string::npos) << error;
    EXPECT_TRUE(folder.empty());
    std::vector<plat::fs::Entry> entries;
    plat::fs::ListFolder(m_files.PathOf("backups"), entries);
    // No partial backup folder is left behind.
    EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace publish_test
