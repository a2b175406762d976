// Backup folders on disk: a snapshot comes back as it was written, a damaged backup is recognised,
// only whole backups of the shop are listed (newest first) and the newest ten are kept; a backup
// that cannot be written whole leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "backup/BackupFiles.h"
#include "backup/BackupStore.h"
#include "platform/fs.h"

namespace {

// Builds one snapshot that fills each field the tests compare, including the empty cases: section
// "ft" has no modules, module "203" has empty code, category "13" has no items and no picture.
// Module code holds CRLF and non-ASCII text, and the category tree is two levels deep. A backup
// that loses any of these fails the comparison in SnapshotComesBackAsItWasWritten.
CShopSnapshot SampleSnapshot() {
    CShopSnapshot snapshot;
    snapshot.shopId = "57301428";
    snapshot.layout.formFields = {{"_tb_token_", "abc"}, {"pageId", "21470116"}};
    snapshot.layout.sections = {{"hd", "30011", "1", {{"101", "2", "main"}}},
                                {"bd", "30012", "3", {{"201", "3", "main"}, {"203", "3", "sub"}}},
                                {"ft", "30013", "5", {}}};
    snapshot.modules = {{"201", "main", "/common/edit_module.htm?pageId=1&moduleId=201&p=3&inBody=true",
                         "<img src=\"http://i/1.jpg\">\r\n欢迎光临"},
                        {"203", "sub", "/common/edit_module.htm?pageId=1&moduleId=203&p=3&inBody=true", ""}};
    CSavedCategory clothes{"11", "衣服", "http://i/2.jpg", {"5201", "5202"}, {}};
    clothes.subs.push_back(CSavedCategory{"12", "衣服-上衣", "", {"5203"}, {}});
    snapshot.categories = {clothes, CSavedCategory{"13", "鞋子", "", {}, {}}};
    snapshot.uncategorisedItemIds = {"5204"};
    // The first picture's bytes are built with an explicit length of 7 so the embedded NUL stays
    // in the string; a write or read that stops at a NUL would shorten them.
    snapshot.pictures = {{"7", "ornamain横幅.jpg", "http://i/1.jpg", "ornamain", std::string("\xff\xd8\0\x01jpeg", 7)},
                         {"8", "ornaclass衣服.jpg", "http://i/2.jpg", "ornaclass", "GIF89a"}};
    return snapshot;
}

// Flattens a whole snapshot into one string so that two snapshots compare with a single EXPECT_EQ
// and a mismatch prints both in full. The separators ("|", "=", "@", "[", "]") mark where each
// record starts, so a value that moves to another record also changes the text.
std::string Describe(const CShopSnapshot& s) {
    std::string text = s.shopId + "|";
    for (const auto& [name, value] : s.layout.formFields) text += name + "=" + value + ";";
    for (const CLayoutSection& section : s.layout.sections) {
        text += section.key + section.id + "/" + section.prototypeId + "[";
        for (const CLayoutModule& module : section.modules) text += module.id + "/" + module.prototypeId + "@" + module.region + ",";
        text += "]";
    }
    for (const CModuleCode& module : s.modules) text += "|" + module.id + module.region + module.editUri + "=" + module.code;
    // Held in a std::function so the lambda can call itself through the captured reference. Each
    // level wraps its subcategories in braces, so the shape of the tree is part of the text and
    // not only the order of the names.
    std::function<void(const std::vector<CSavedCategory>&)> categories = [&](const std::vector<CSavedCategory>& list) {
        for (const CSavedCategory& category : list) {
            text += "|" + category.id + category.name + "<" + category.pictureUrl + ":";
            for (const std::string& item : category.itemIds) text += item + ",";
            text += "{";
            categories(category.subs);
            text += "}";
        }
    };
    categories(s.categories);
    for (const std::string& item : s.uncategorisedItemIds) text += "|none:" + item;
    for (const CSavedPicture& p : s.pictures) text += "|" + p.id + p.name + p.url + p.prefix + "=" + p.bytes;
    return text;
}

class BackupStore : public ::testing::Test {
protected:
    // Every backup a test makes lives under its own scratch folder, so tests do not see each
    // other's backups.
    std::string Root() const { return m_scratch.PathOf("backups"); }
    // A failed store is recorded with EXPECT, not ASSERT, so the calling test goes on. The
    // returned folder is whatever StoreBackup left in it.
    std::string Store(const CShopSnapshot& snapshot, std::time_t when) {
        std::string folder, error;
        EXPECT_TRUE(StoreBackup(snapshot, Root(), when, folder, error)) << error;
        return folder;
    }
    ScratchFolder m_scratch;
};

TEST_F(BackupStore, SnapshotComesBackAsItWasWritten) {
    const CShopSnapshot written = SampleSnapshot();
    const std::string folder = Store(written, 1765600000);
    // The folder's last path part must be exactly BackupFolderName of the shop id and the time
    // given to StoreBackup.
    EXPECT_EQ(plat::fs::FileName(folder), BackupFolderName("57301428", 1765600000));
    CShopSnapshot read;
    std::string error;
    ASSERT_TRUE(ReadBackupFiles(folder, read, error)) << error;
    EXPECT_EQ(Describe(read), Describe(written));
    std::string bytes;
    // Picture 0 is read straight from its file, not through ReadBackupFiles, so the raw bytes on
    // disk are checked, embedded NUL included.
    ASSERT_TRUE(plat::fs::ReadFile(BackupPictureFile(folder, 0), bytes));
    EXPECT_EQ(bytes, written.pictures[0].bytes);
}

// Each kind of damage is applied to the stored backup, which must then be refused. The intact
// folder is copied aside first and moved back afterwards, so every damage starts from a whole
// backup.
TEST_F(BackupStore, DamagedBackupsAreRecognised) {
    const std::string folder = Store(SampleSnapshot(), 1765600000);
    const std::string manifestPath = plat::fs::Join(folder, kManifestName);
    std::string manifest;
    ASSERT_TRUE(plat::fs::ReadFile(manifestPath, manifest));
    const std::string picture = BackupPictureFile(folder, 1);
    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    const Damage damages[] = {
        {"manifest cut short", [&] { plat::fs::WriteFile(manifestPath, manifest.substr(0, manifest.size() / 2)); }},
        {"manifest missing", [&] { plat::fs::RemoveFile(manifestPath); }},
        {"field of another type",
         [&] {
             std::string changed = manifest;
             // The replaced span is 20 characters, exactly the length of "shopId": "57301428" with
             // its quotes. The new text drops the quotes around the value, so the manifest stays
             // valid JSON but the field becomes a number.
             changed.replace(changed.find("\"shopId\": \"57301428\""), 20, "\"shopId\": 57301428");
             plat::fs::WriteFile(manifestPath, changed);
         }},
        {"sections missing",
         [&] {
             std::string changed = manifest;
             // Ten characters is the length of the quoted key "sections". Renaming it keeps the
             // JSON valid while the field itself goes missing.
             changed.replace(changed.find("\"sections\""), 10, "\"sektions\"");
             plat::fs::WriteFile(manifestPath, changed);
         }},
        {"picture changed", [&] { plat::fs::WriteFile(picture, "GIF89b"); }},
        {"picture missing", [&] { plat::fs::RemoveFile(picture); }},
        {"module code cut", [&] { plat::fs::WriteFile(plat::fs::Join(folder, "modules/0.html"), "<img"); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // The copy is taken before the damage is applied, so it holds the undamaged backup.
        const std::string copy = m_scratch.PathOf("copy");
        std::filesystem::remove_all(copy);
        std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
        damage.apply();
        CShopSnapshot read;
        std::string error;
        // The damaged folder itself is read, not the copy.
        EXPECT_FALSE(ReadBackupFiles(folder, read, error));
        // A refusal must carry an error text that contains the expected word, not just return
        // false.
        EXPECT_NE(error.find("备份"), std::string::npos) << error;
        // A failed read must not leave a half-filled snapshot behind; the shop id stays empty.
        EXPECT_TRUE(read.shopId.empty());
        // The damaged folder is replaced by the intact copy before the next case runs.
        std::filesystem::remove_all(folder);
        std::filesystem::rename(copy, folder);
    }
}

TEST_F(BackupStore, OnlyWholeBackupsOfTheShopAreListedNewestFirst) {
    const CShopSnapshot snapshot = SampleSnapshot();
    const std::string older = Store(snapshot, 1765600000);
    const std::string newer = Store(snapshot, 1765600100);
    // A second backup of the same shop in the same second gets the first one's folder name with
    // "-2" added.
    const std::string sameSecond = Store(snapshot, 1765600100);
    EXPECT_EQ(sameSecond, newer + "-2");
    CShopSnapshot other = snapshot;
    other.shopId = "99";
    // A backup of another shop in the same root must not appear in the list for "57301428".
    Store(other, 1765600200);
    // What a backup cut off half-way, by hand or by another program leaves.
    m_scratch.MakeFolder("backups/.partial-57301428-20991231-235959-1/modules");
    m_scratch.Write("backups/.partial-57301428-20991231-235959-1/manifest.json", "{}");
    // Each of these entries looks partly like a backup: an unfinished ".partial-" folder, a folder
    // with no manifest, a plain file, and a name whose middle part is one digit short and ends in
    // a letter. None may be listed.
    m_scratch.MakeFolder("backups/57301428-20991231-235959");  // no manifest
    m_scratch.Write("backups/57301428-20991231-235958", "a file");
    m_scratch.MakeFolder("backups/57301428-2099123-235959x");

    // Newest first: both backups from the later second come before the older one, and the "-2"
    // folder comes ahead of the plain one from the same second.
    EXPECT_EQ(ListBackups(Root(), "57301428"), (std::vector<std::string>{sameSecond, newer, older}));
    EXPECT_EQ(ListBackups(Root(), "99").size(), 1u);
    // A root that does not exist gives an empty list rather than a failure.
    EXPECT_TRUE(ListBackups(m_scratch.PathOf("none"), "57301428").empty());
}

TEST_F(BackupStore, TenNewestPerShopAreKept) {
    const CShopSnapshot snapshot = SampleSnapshot();
    std::vector<std::string> folders;
    // Twelve backups, one hour (3600 seconds) apart, so their order by time is unambiguous.
    for (int i = 0; i < 12; ++i) folders.push_back(Store(snapshot, 1765600000 + 3600 * i));
    CShopSnapshot other = snapshot;
    other.shopId = "99";
    const std::string otherShop = Store(other, 1765500000);

    // An unfinished folder named with this process's own id counts as a backup still being written
    // and must survive pruning.
    const std::string running = ".partial-57301428-20991231-235959-" + std::to_string(getpid());
    m_scratch.MakeFolder("backups/" + running + "/modules");
    m_scratch.MakeFolder("backups/.partial-57301428-20991231-235959-999999999/modules");  // its process ended
    m_scratch.MakeFolder("backups/.partial-99-20991231-235959-999999999");                // another shop's

    // Pruning is asked for one shop only; the other shop's backup and its unfinished folder must
    // stay.
    PruneBackups(Root(), "57301428");
    EXPECT_TRUE(plat::fs::IsFolder(m_scratch.PathOf("backups/" + running)));
    EXPECT_FALSE(plat::fs::Exists(m_scratch.PathOf("backups/.partial-57301428-20991231-235959-999999999")));
    EXPECT_TRUE(plat::fs::IsFolder(m_scratch.PathOf("backups/.partial-99-20991231-235959-999999999")));
    const std::vector<std::string> kept = ListBackups(Root(), "57301428");
    // With 12 stored and kBackupsKeptPerShop kept, the two oldest go: folders[0] and folders[1]
    // are removed, and the list runs from folders[11] down to folders[2].
    ASSERT_EQ(kept.size(), kBackupsKeptPerShop);
    EXPECT_EQ(kept.front(), folders[11]);
    EXPECT_EQ(kept.back(), folders[2]);
    EXPECT_FALSE(plat::fs::Exists(folders[0]));
    EXPECT_FALSE(plat::fs::Exists(folders[1]));
    EXPECT_TRUE(plat::fs::IsFolder(otherShop));
}

TEST_F(BackupStore, BackupThatDoesNotFitLeavesNothingBehind) {
    CShopSnapshot snapshot = SampleSnapshot();
    // The second picture grows to 64 KB, four times the 16 KB file size limit set below, so
    // writing it must fail part-way.
    snapshot.pictures[1].bytes.assign(64 * 1024, 'x');
    // Stored before the limit is lowered, so one whole backup exists when the failing one starts.
    Store(SampleSnapshot(), 1765600000);  // an earlier backup stays the only one
    // A file size limit makes the writes fail as a full disk does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going over RLIMIT_FSIZE makes the write fail with an error instead of
    // ending the process.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string folder, error;
    const bool stored = StoreBackup(snapshot, Root(), 1765600100, folder, error);
    // The limit and the handler are put back before any check runs, so a failed ASSERT below
    // cannot leave the rest of the run under the small limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(stored);
    EXPECT_NE(error.find("无法写入备份文件"), std::string::npos) << error;
    // Only the earlier backup is still listed.
    EXPECT_EQ(ListBackups(Root(), "57301428").size(), 1u);
    std::vector<plat::fs::Entry> entries;
    ASSERT_TRUE(plat::fs::ListFolder(Root(), entries));
    // Counting raw folder entries also catches a leftover ".partial-" folder, which ListBackups
    // would not show.
    EXPECT_EQ(entries.size(), 1u);  // no half-written folder under any name
}

TEST_F(BackupStore, DefaultRootFollowsXdgDataHome) {
    // The variable's value is kept so it can be put back at the end; a null pointer means it was
    // not set.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    // The default root is XDG_DATA_HOME followed by the program's folder and "backups".
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(DefaultBackupsRoot(), "/data/home/ornavel/backups");
    unsetenv("XDG_DATA_HOME");
    // HOME is set to its own value, or to a fallback when unset, so the expected path below has a
    // value to build from.
    setenv("HOME", getenv("HOME") ? getenv("HOME") : "/root", 1);
    EXPECT_EQ(DefaultBackupsRoot(), std::string(getenv("HOME")) + "/.local/share/ornavel/backups");
    // Restored only when it was set before; otherwise it stays unset, as the call above left it.
    if (saved) setenv("XDG_DATA_HOME", previous.c_str(), 1);
}

}  // namespace
