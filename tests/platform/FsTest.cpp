// Folder listing order and attributes, and names converted between GBK and the UTF-8 file system.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Sandbox.h"
#include "platform/fs.h"

using namespace plat::fs;

namespace {

class FsTest : public Sandbox {};

std::vector<std::string> Names(const std::vector<Entry>& entries) {
    std::vector<std::string> names;
    for (const Entry& entry : entries) names.push_back(entry.name);
    return names;
}

TEST_F(FsTest, ListsByNameIgnoringCaseAsNtfsDoes) {
    for (const char* name : {"b", "A", "c", "_u", "1", "B2", "a0"}) Write(name, "x");
    std::vector<Entry> entries;
    ASSERT_TRUE(ListFolder(m_folder, entries));
    // '_' sorts after the letters because letters compare in upper case.
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"1", "A", "a0", "b", "B2", "c", "_u"}));
}

// Chinese names are ordered by their characters (UTF-16), not by their GBK bytes: in GBK 文
// (CE C4) comes before 中 (D6 D0), in UTF-16 中 (4E2D) before 文 (6587).
TEST_F(FsTest, ListsChineseNamesInCharacterOrder) {
    for (const char* name : {"文.jpg", "中.jpg", "z.jpg", "中-B.jpg", "中-a.jpg"}) Write(name, "x");
    std::vector<Entry> entries;
    ASSERT_TRUE(ListFolder(m_folder, entries));
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"z.jpg", "\xD6\xD0-a.jpg", "\xD6\xD0-B.jpg",
                                                        "\xD6\xD0.jpg", "\xCE\xC4.jpg"}));
}

TEST_F(FsTest, ListingReportsKindsAttributesSizeAndTime) {
    Write("plain.txt", "12345");
    chmod(Write("locked.txt", "x").c_str(), 0444);
    Write(".hidden", "");
    std::filesystem::create_directory(Path("folder"));
    std::vector<Entry> entries;
    ASSERT_TRUE(ListFolder(m_folder + "/", entries));
    ASSERT_EQ(Names(entries), (std::vector<std::string>{".hidden", "folder", "locked.txt", "plain.txt"}));

    EXPECT_EQ(entries[0].attributes, unsigned(kAttrHidden | kAttrArchive));
    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_EQ(entries[1].attributes, unsigned(kAttrDirectory));
    EXPECT_FALSE(entries[2].isFolder);
    EXPECT_EQ(entries[2].attributes, unsigned(kAttrReadOnly));  // no archive: not to be copied
    EXPECT_EQ(entries[3].attributes, unsigned(kAttrArchive));
    EXPECT_EQ(entries[3].size, 5u);
    EXPECT_EQ(entries[3].modified, ModifiedTime(Path("plain.txt")));
    EXPECT_NE(entries[3].modified, 0);
}

TEST_F(FsTest, MissingFolderCannotBeListed) {
    std::vector<Entry> entries;
    EXPECT_FALSE(ListFolder(Path("absent"), entries));
}

TEST_F(FsTest, NamesAreGbkForCallersAndUtf8OnDisk) {
    const std::string gbkName = "\xD6\xD0\xCE\xC4.txt";  // "中文.txt"
    const std::string utf8Name = "中文.txt";
    ASSERT_TRUE(WriteFile(Join(m_folder, gbkName), "hello"));
    EXPECT_TRUE(std::filesystem::exists(Path(utf8Name)));

    std::vector<Entry> entries;
    ASSERT_TRUE(ListFolder(m_folder, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, gbkName);

    std::string bytes;
    ASSERT_TRUE(ReadFile(Join(m_folder, entries[0].name), bytes));
    EXPECT_EQ(bytes, "hello");
    EXPECT_EQ(FileSize(Join(m_folder, gbkName)), 5);
    EXPECT_EQ(ToNative(gbkName), utf8Name);
    EXPECT_EQ(FromNative(utf8Name), gbkName);
}

TEST_F(FsTest, ListingTellsNamesThatTheCodePageCannotHold) {
    std::ofstream(Path("plain.txt")) << "x";
    std::ofstream(Path("caf\xC3\xA9\xF0\x9F\x98\x80.txt")) << "x";  // "café😀.txt": no emoji in GBK
    std::vector<Entry> entries;
    ASSERT_TRUE(ListFolder(m_folder, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].nameFitsCodePage) << entries[0].name;
    EXPECT_TRUE(entries[1].nameFitsCodePage);
    EXPECT_EQ(entries[1].name, "plain.txt");
}

TEST_F(FsTest, CopyKeepsTheSourceTimeAndRespectsOverwrite) {
    std::string source = Write("source", "new");
    std::filesystem::last_write_time(source, std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::hours(48));
    std::string target = Write("target", "old");
    EXPECT_FALSE(CopyFile(source, target, false));
    EXPECT_EQ(Read(target), "old");
    ASSERT_TRUE(CopyFile(source, target, true));
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(ModifiedTime(target), ModifiedTime(source));
}

TEST_F(FsTest, FoldersAndFiles) {
    EXPECT_TRUE(CreateFolders(Path("a/b/c")));
    EXPECT_TRUE(CreateFolder(Path("a/b/c")));  // already there is fine
    EXPECT_FALSE(CreateFolder(Path("x/y")));    // parent missing
    EXPECT_TRUE(IsFolder(Path("a/b")));
    EXPECT_FALSE(IsFile(Path("a/b")));
    Write("a/b/c/f", "1");
    EXPECT_TRUE(IsFile(Path("a/b/c/f")));
    EXPECT_EQ(FileSize(Path("a/b")), -1);
    InputFile folder(Path("a"));
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_TRUE(RemoveTree(Path("a")));
    EXPECT_FALSE(Exists(Path("a")));
}

TEST_F(FsTest, NewFolderOnlyWhereNothingWas) {
    EXPECT_TRUE(CreateNewFolder(Path("fresh")));
    EXPECT_FALSE(CreateNewFolder(Path("fresh")));   // a second caller does not get it
    Write("file", "x");
    EXPECT_FALSE(CreateNewFolder(Path("file")));
    EXPECT_FALSE(CreateNewFolder(Path("missing/parent")));
    EXPECT_TRUE(IsFolder(Path("fresh")));
}

TEST_F(FsTest, KindsAndLinksAreSeenWithoutFollowingLinks) {
    Write("file", "x");
    std::filesystem::create_directory(Path("folder"));
    std::filesystem::create_directory_symlink("folder", Path("to-folder"));
    std::filesystem::create_symlink("/no/such/target", Path("dangling"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // A link named in GBK (中) pointing at a GBK name (文): both arrive as GBK.
    std::filesystem::create_symlink("../文", Path("中"));

    EXPECT_EQ(KindOf(Path("file")), Kind::File);
    EXPECT_EQ(KindOf(Path("folder")), Kind::Folder);
    EXPECT_EQ(KindOf(Path("to-folder")), Kind::Link);
    EXPECT_EQ(KindOf(Path("dangling")), Kind::Link);
    EXPECT_EQ(KindOf(Path("fifo")), Kind::Other);
    EXPECT_EQ(KindOf(Path("absent")), Kind::Missing);

    std::string target = "stale";
    EXPECT_TRUE(ReadLink(Path("to-folder"), target));
    EXPECT_EQ(target, "folder");
    EXPECT_TRUE(ReadLink(Path("dangling"), target));
    EXPECT_EQ(target, "/no/such/target");
    EXPECT_TRUE(ReadLink(Path("\xD6\xD0"), target));
    EXPECT_EQ(target, "../\xCE\xC4");
    EXPECT_FALSE(ReadLink(Path("file"), target));
    EXPECT_EQ(target, "");
}

TEST(FsPaths, JoinFileNameAndFolder) {
    EXPECT_EQ(Join("/t", "x"), "/t/x");
    EXPECT_EQ(Join("/t/", "x"), "/t/x");
    EXPECT_EQ(Join("/t/", "/x"), "/t/x");
    EXPECT_EQ(Join("", "x"), "x");
    EXPECT_EQ(FileName("/a/b/pic.jpg"), "pic.jpg");
    EXPECT_EQ(FileName("pic.jpg"), "pic.jpg");
    EXPECT_EQ(FolderOf("/a/b/pic.jpg"), "/a/b");
    EXPECT_EQ(FolderOf("pic.jpg"), "");
    EXPECT_EQ(FolderOf("/pic.jpg"), "/");
}

}  // namespace
