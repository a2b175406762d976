// The template update against the simulated vendor server: which templates are fetched, how they
// replace the old ones, what the local catalogue records, and the downloads, archives, extractors,
// names and servers that fail, each leaving the templates as they were and nothing in the
// temporary folder.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "StderrCapture.h"
#include "UpdateFixture.h"
#include "update/TemplateUpdate.h"

namespace update_test {
namespace {

using ornavel_test::ArchiveFormat;

// The whole standard-error text a failed download leaves; tests compare m_stderr to it exactly, so
// an extra or reworded line fails them. Broken archives and failing extractors must instead leave
// no message box at all.
const char kDownloadError[] = "message box: error: download error\n";

// Progress as the seller would see it, one event a line: "begin NAME i/n", "end NAME yes|no";
// and the last bytes reported per template.
class RecordedProgress : public ITemplateProgress {
public:
    // The index counts from 1 and count is the number of templates fetched at this start, not the
    // catalogue's size: three fetches give "begin E 1/3" up to "3/3".
    void OnTemplateBegin(const std::string& name, size_t index, size_t count) override {
        events.push_back("begin " + name + " " + std::to_string(index) + "/" + std::to_string(count));
    }
    // Each report overwrites the previous one for that name, so only the final received and total
    // pairs survive for the tests to check.
    void OnTemplateBytes(const std::string& name, uint64_t received, uint64_t total) override {
        lastBytes[name] = {received, total};
    }
    // Written for every attempted template, with "no" whatever the failure was: download, archive,
    // extractor or missing address.
    void OnTemplateEnd(const std::string& name, bool arrived) override {
        events.push_back("end " + name + (arrived ? " yes" : " no"));
    }
    std::vector<std::string> events;
    std::map<std::string, std::pair<uint64_t, uint64_t>> lastBytes;
};

// Each test sets up the installed templates, the local catalogue, the served catalogue and the
// archives, then calls Update once or more and inspects the template folder, the requests and the
// recorded progress.
class TemplateUpdate : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        // The ini names the catalogue's address on the simulated vendor host; the case with an
        // empty ini shows that without this key the update fetches nothing.
        WriteIni("[common]\r\ntpUpdateUrl=http://" + std::string(kTplHost) + kCataloguePath + "\r\n");
    }

    void ServeCatalogue(const std::string& text) {
        marketsim::ServeCatalogue(m_server, kTplHost, kCataloguePath, text);
    }
    // The tests write through the scratch folder's "template" path and read back through
    // m_templateDir, so they rely on both naming the same folder.
    void WriteLocalCatalogue(const std::string& text) { m_files.Write("template/tpVersion.xml", text); }
    std::string LocalCatalogue() const { return ScratchFolder::Read(m_templateDir + "/tpVersion.xml"); }

    // A template package `name` (GBK) with main/code.txt holding `code`, packed as the vendor packs
    // it (the zip tool from GBK names on disk, as on a Chinese desktop); the archive's bytes.
    std::string PackTemplate(const std::string& name, const std::string& code, ArchiveFormat format) {
        // The counter gives every packing its own folder, so two packages with the same name, such
        // as the two "A" packages, never share files.
        const std::string pack = "pack" + std::to_string(++m_packs);
        // For the zip tool the folder on disk takes the name's bytes as given; the other formats
        // get the name converted to UTF-8, so each archive carries its entry names in its own
        // encoding.
        const std::string onDisk = format == ArchiveFormat::ZipTool ? name : Utf8(name);
        m_files.Write(pack + "/" + onDisk + "/main/code.txt", code);
        const std::string archive = m_files.PathOf(pack + ornavel_test::ArchiveExtension(format));
        // EXPECT rather than ASSERT because the helper returns a value; a failed packing still
        // returns whatever bytes the archive file holds, and the test is marked failed.
        EXPECT_TRUE(ornavel_test::PackArchive(format, m_files.PathOf(pack), ornavel_test::Quoted(onDisk), archive));
        return ScratchFolder::Read(archive);
    }
    void ServeArchive(const std::string& path, const std::string& bytes) {
        marketsim::ServeArchive(m_server, kTplHost, path, bytes);
    }

    // An installed template with its code and a file the new version no longer has.
    void InstallLocal(const std::string& name, const std::string& code) {
        m_files.Write("template/" + Utf8(name) + "/main/code.txt", code);
        // The extra file tells a whole replacement from a merge: after a successful update it must
        // be gone, after a failed one it must still be there.
        m_files.Write("template/" + Utf8(name) + "/stale.jpg", "old picture");
    }
    std::string Code(const std::string& name) const {
        return ScratchFolder::Read(m_templateDir + "/" + Utf8(name) + "/main/code.txt");
    }
    // Every path in the template folder, relative, UTF-8.
    std::set<std::string> TemplateTree() const {
        std::set<std::string> paths;
        // The walk lists folders as well as files, so the expected sets name every folder, and a
        // leftover temporary folder inside the template folder would show up as an extra path.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_templateDir))
            paths.insert(std::filesystem::relative(entry.path(), m_templateDir).string());
        return paths;
    }

    // Runs the update; what it wrote on standard error goes to m_stderr.
    void Update() {
        // Reset so that each call's events stand alone; several tests call Update again and again
        // in a loop.
        m_progress = RecordedProgress();
        StderrCapture capture;
        UpdateTemplates(IniPath(), m_templateDir, m_progress);
        m_stderr = capture.Stop();
    }

    // Every request to the vendor host except the catalogue's, in the order they were made, so the
    // tests can check both which archives were fetched and the order.
    std::vector<std::string> ArchivePathsAsked() const {
        std::vector<std::string> paths;
        for (const marketsim::HttpRequest& request : RequestsTo(kTplHost))
            if (request.path != kCataloguePath) paths.push_back(request.path);
        return paths;
    }

    // A local template 模板甲 1.0.0.0 and a server offering 1.0.1.0 at /a.tar.gz.
    void OfferNewerVersionOfInstalledTemplate() {
        InstallLocal("模板甲", "old code");
        WriteLocalCatalogue(Catalogue(Entry(0, "模板甲", "1.0.0.0")));
        ServeCatalogue(Catalogue(Entry(0, "模板甲", "1.0.1.0", ArchiveUrl("/a.tar.gz"))));
    }
    // After a failed update of that template: everything as it was.
    void ExpectOldTemplateKept(const std::string& why) {
        EXPECT_EQ(Code("模板甲"), "old code") << why;
        EXPECT_EQ(TemplateTree(), (std::set<std::string>{"tpVersion.xml", Utf8("模板甲"), Utf8("模板甲/main"),
                                                         Utf8("模板甲/main/code.txt"), Utf8("模板甲/stale.jpg")}))
            << why;
        // Keeping the old version in the record is what makes the next start try the template
        // again.
        EXPECT_EQ(LocalCatalogue(), Catalogue(Entry(0, "模板甲", "1.0.0.0"))) << why << ": fetched again next time";
        EXPECT_EQ(m_progress.events, (std::vector<std::string>{"begin 模板甲 1/1", "end 模板甲 no"})) << why;
        EXPECT_TRUE(TempLeftovers().empty()) << why;
    }

    RecordedProgress m_progress;
    std::string m_stderr;
    int m_packs = 0;
};

TEST_F(TemplateUpdate, NewAndNewerTemplatesArriveWholeAndAreRecorded) {
    InstallLocal("模板甲", "old code");
    InstallLocal("B", "b code");
    InstallLocal("C", "c code");
    InstallLocal("N", "n code, newer than the server's");
    WriteLocalCatalogue(Catalogue(Entry(0, "模板甲", "1.0.0.0") + Entry(1, "B", "1.0.0.0") + Entry(2, "C", "3.0.0.0") +
                                  Entry(3, "N", "1.2.0.0")));
    ServeArchive("/a.tar.gz", PackTemplate("模板甲", "new code", ArchiveFormat::TarGz));
    ServeArchive("/d.zip", PackTemplate("模板丁", "d code", ArchiveFormat::ZipTool));
    const std::string eArchive = PackTemplate("E", "e code", ArchiveFormat::BsdtarZip);
    ServeArchive("/e.zip", eArchive);
    // C is no longer listed; B is as new as the local one; N is older than the local one.
    ServeCatalogue(Catalogue(Entry(0, "模板甲", "1.0.1.0", ArchiveUrl("/a.tar.gz")) +
                             Entry(1, "B", "1.0.0.0", ArchiveUrl("/b.zip")) +
                             Entry(2, "模板丁", "1.0.0.0", ArchiveUrl("/d.zip")) +
                             Entry(3, "E", "2.0.0.0", ArchiveUrl("/e.zip?id=5")) +
                             Entry(4, "N", "1.1.5.0", ArchiveUrl("/n.zip"))));
    Update();

    EXPECT_EQ(Code("模板甲"), "new code");
    EXPECT_FALSE(std::filesystem::exists(m_templateDir + "/" + Utf8("模板甲/stale.jpg"))) << "replaced whole";
    EXPECT_EQ(Code("模板丁"), "d code");
    EXPECT_EQ(Code("E"), "e code");
    EXPECT_EQ(Code("B"), "b code");
    EXPECT_EQ(Code("C"), "c code");
    EXPECT_EQ(Code("N"), "n code, newer than the server's");
    // The record is rewritten with entries numbered again from 0, sorted by name, and holds
    // unfetched local entries beside the new ones.
    EXPECT_EQ(LocalCatalogue(), Catalogue(Entry(0, "B", "1.0.0.0") + Entry(1, "C", "3.0.0.0") + Entry(2, "E", "2.0.0.0") +
                                          Entry(3, "N", "1.2.0.0") + Entry(4, "模板丁", "1.0.0.0") +
                                          Entry(5, "模板甲", "1.0.1.0")));

    // Templates in name order; each address with a cache breaker, as is the catalogue's.
    EXPECT_EQ(ArchivePathsAsked(), (std::vector<std::string>{"/e.zip", "/d.zip", "/a.tar.gz"}));
    for (const marketsim::HttpRequest& request : RequestsTo(kTplHost)) {
        // The cache breaker is appended to any query the address already has, so the E address
        // keeps "id=5" in front, joined by "&".
        const std::string expected = request.path == "/e.zip" ? R"(id=5&t=\d+)" : R"(t=\d+)";
        EXPECT_TRUE(std::regex_match(request.query, std::regex(expected))) << request.target;
    }
    const auto catalogueRequests = RequestsTo(kTplHost, kCataloguePath);
    ASSERT_EQ(catalogueRequests.size(), 1u);
    // Only a single catalogue request may be made, and it must be sent without Accept-Encoding.
    EXPECT_FALSE(catalogueRequests[0].HasHeader("Accept-Encoding")) << "the catalogue is asked for plain";

    EXPECT_EQ(m_progress.events, (std::vector<std::string>{"begin E 1/3", "end E yes", "begin 模板丁 2/3", "end 模板丁 yes",
                                                           "begin 模板甲 3/3", "end 模板甲 yes"}));
    // For E the last report has received equal to total and both equal to the archive's size, so
    // the whole download was counted.
    EXPECT_EQ(m_progress.lastBytes["E"], std::make_pair(uint64_t(eArchive.size()), uint64_t(eArchive.size())));
    EXPECT_EQ(m_stderr, "");
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(TemplateUpdate, CatalogueNumberingAndDuplicateNames) {
    WriteLocalCatalogue(Catalogue(Entry(0, "A", "1.0.0.0")));
    ServeArchive("/a1.zip", PackTemplate("A", "first", ArchiveFormat::BsdtarZip));
    ServeArchive("/a2.zip", PackTemplate("A", "second", ArchiveFormat::BsdtarZip));
    ServeArchive("/z.zip", PackTemplate("Z", "z", ArchiveFormat::BsdtarZip));
    // Entry 2 is missing, so entry 3 is not read; of two entries named A the first counts.
    ServeCatalogue(Catalogue(Entry(0, "A", "1.0.0.1", ArchiveUrl("/a1.zip")) + Entry(1, "A", "2.0.0.0", ArchiveUrl("/a2.zip")) +
                             Entry(3, "Z", "1.0.0.0", ArchiveUrl("/z.zip"))));
    Update();
    EXPECT_EQ(ArchivePathsAsked(), std::vector<std::string>{"/a1.zip"});
    EXPECT_EQ(Code("A"), "first");
    // Z is neither fetched nor recorded, and the second A entry leaves no trace.
    EXPECT_EQ(LocalCatalogue(), Catalogue(Entry(0, "A", "1.0.0.1")));
}

TEST_F(TemplateUpdate, FailedDownloadsLeaveTheOldTemplateAndAreTriedAgainNextTime) {
    const struct {
        const char* why;
        marketsim::Fault fault;
    } cases[] = {
        {"error status", {marketsim::FaultKind::Status, 500}},
        {"not found", {marketsim::FaultKind::Status, 404}},
        {"answer cut off", {marketsim::FaultKind::CloseMidAnswer}},
        {"silent server", {marketsim::FaultKind::Silent}},
    };
    OfferNewerVersionOfInstalledTemplate();
    // The real archive is served, so the only thing stopping each download is the fault added in
    // the loop.
    ServeArchive("/a.tar.gz", PackTemplate("模板甲", "new code", ArchiveFormat::TarGz));
    for (const auto& c : cases) {
        // Cleared first so that only the current case's fault applies.
        m_server.ClearFaults();
        m_server.AddFault(kTplHost, "/a.tar.gz", c.fault);
        Update();
        EXPECT_EQ(m_stderr, kDownloadError) << c.why;
        ExpectOldTemplateKept(c.why);
    }
    m_server.ClearFaults();
    // With no fault left, the record still at the old version makes this run fetch the template.
    Update();
    EXPECT_EQ(Code("模板甲"), "new code") << "the next start fetches it";
}

// An entry without url is attempted, fails, and is not recorded either.
TEST_F(TemplateUpdate, EntryWithoutAddressIsNotRecorded) {
    InstallLocal("模板甲", "old code");
    WriteLocalCatalogue(Catalogue(Entry(0, "模板甲", "1.0.0.0")));
    // The entry has no archive address; the update still reports begin and end for it but sends no
    // request.
    ServeCatalogue(Catalogue(Entry(0, "模板甲", "1.0.1.0")));
    Update();
    EXPECT_EQ(m_stderr, kDownloadError);
    ExpectOldTemplateKept("no url");
    EXPECT_TRUE(ArchivePathsAsked().empty());
}

// Archives that are broken or would write outside the folder: refused whole and silently; no
// part of them reaches the template folder, and nothing is written outside it.
TEST_F(TemplateUpdate, BadArchivesAreRefusedWhole) {
    OfferNewerVersionOfInstalledTemplate();
    const std::string whole = PackTemplate("模板甲", "new code", ArchiveFormat::TarGz);
    // A package that also writes beside the template folder or at an absolute place.
    m_files.Write("hostile/" + Utf8("模板甲") + "/main/code.txt", "hostile code");
    m_files.Write("hostile/escaped.txt", "escaped");
    const std::string absoluteTarget = m_files.PathOf("escaped-absolute.txt");
    // An entry that is a link pointing out of the scratch folder, for the last case.
    std::filesystem::create_symlink(m_files.PathOf("outside"), m_files.PathOf("hostile/link"));
    // The -P option keeps absolute and ".." names in the archive, and -s rewrites entry names as
    // they are stored, which makes entries that reach outside the folder.
    const auto packHostile = [&](const std::string& options, const std::string& names) {
        const std::string archive = m_files.PathOf("hostile-" + std::to_string(++m_packs) + ".tar");
        EXPECT_TRUE(ornavel_test::RunTool("cd " + ornavel_test::Quoted(m_files.PathOf("hostile")) + " && bsdtar -cPf " +
                                          ornavel_test::Quoted(archive) + " " + options + " " + names));
        return ScratchFolder::Read(archive);
    };
    const std::string tpl = ornavel_test::Quoted(Utf8("模板甲"));
    m_files.MakeFolder("empty");
    // An archive with no entries at all: -T reads the list of names from an empty source.
    ASSERT_TRUE(ornavel_test::RunTool("bsdtar -cf " + m_files.PathOf("empty.tar") + " -T /dev/null"));
    const struct {
        const char* why;
        std::string archive;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"not an archive", "<html><body>404</body></html>"},
        {"empty archive", ScratchFolder::Read(m_files.PathOf("empty.tar"))},
        {"an entry up and out", packHostile("-s ',^escaped,../escaped,'", tpl + " escaped.txt")},
        {"an entry at an absolute place", packHostile("-s ',^escaped.txt$," + absoluteTarget + ",'", tpl + " escaped.txt")},
        {"a link out of the folder", packHostile("", tpl + " link")},
    };
    for (const auto& c : cases) {
        ServeArchive("/a.tar.gz", c.archive);
        Update();
        // Refused silently, unlike a failed download, which shows the error box.
        EXPECT_EQ(m_stderr.find("message box"), std::string::npos) << c.why;
        ExpectOldTemplateKept(c.why);
        // Escaped files are looked for in the scratch folder, its tmp folder and the absolute
        // target.
        EXPECT_FALSE(std::filesystem::exists(m_files.PathOf("escaped.txt"))) << c.why;
        EXPECT_FALSE(std::filesystem::exists(absoluteTarget)) << c.why;
        EXPECT_FALSE(std::filesystem::exists(m_files.PathOf("tmp/escaped.txt"))) << c.why;
    }
}

TEST_F(TemplateUpdate, MissingOrFailingExtractorLeavesTheOldTemplate) {
    OfferNewerVersionOfInstalledTemplate();
    ServeArchive("/a.tar.gz", PackTemplate("模板甲", "new code", ArchiveFormat::TarGz));
    // The base ini is kept so that each case only adds its own archiver section.
    const std::string ini = Ini();
    // One program that does not exist and one that runs but exits with a failure status.
    for (const char* extractor : {"/no/such/extractor", "false"}) {
        WriteIni(ini + "[archiver]\r\ncommand=" + extractor + "\r\n");
        Update();
        EXPECT_EQ(m_stderr.find("message box"), std::string::npos) << extractor;
        ExpectOldTemplateKept(extractor);
    }
}

// Every served archive except /g.zip packs a template called G with other code, so fetching one of
// the refused names would show up as changed code for G as well as an extra request.
TEST_F(TemplateUpdate, NamesThatCannotBeFolderNamesAreNotFetched) {
    WriteLocalCatalogue(Catalogue(""));
    ServeArchive("/g.zip", PackTemplate("G", "g", ArchiveFormat::BsdtarZip));
    for (const char* path : {"/dots.zip", "/slash.zip", "/back.zip", "/empty.zip", "/tag.zip"})
        ServeArchive(path, PackTemplate("G", "not this one", ArchiveFormat::BsdtarZip));
    ServeCatalogue(Catalogue(Entry(0, "..", "1.0.0.0", ArchiveUrl("/dots.zip")) +
                             Entry(1, "../G", "1.0.0.0", ArchiveUrl("/slash.zip")) +
                             Entry(2, "a\\b", "1.0.0.0", ArchiveUrl("/back.zip")) +
                             Entry(3, "", "1.0.0.0", ArchiveUrl("/empty.zip")) +
                             Entry(4, "a<tp9>", "1.0.0.0", ArchiveUrl("/tag.zip")) +
                             Entry(5, "G", "1.0.0.0", ArchiveUrl("/g.zip"))));
    Update();
    // The names that climb up, contain a slash or backslash, are empty or hold angle brackets are
    // skipped before any request; only G is fetched, and it is recorded as entry 0.
    EXPECT_EQ(ArchivePathsAsked(), std::vector<std::string>{"/g.zip"});
    EXPECT_EQ(Code("G"), "g");
    EXPECT_EQ(LocalCatalogue(), Catalogue(Entry(0, "G", "1.0.0.0")));
}

// A start at which nothing is new, or nothing can be compared, creates nothing and changes nothing.
TEST_F(TemplateUpdate, NothingToFetchLeavesEverythingAsItWas) {
    InstallLocal("模板甲", "old code");
    const std::string local = Catalogue(Entry(0, "模板甲", "1.0.0.0"));
    const std::string ini = Ini();
    const std::string newer = Catalogue(Entry(0, "模板甲", "2.0.0.0", ArchiveUrl("/a.tar.gz")));
    const struct {
        const char* why;
        std::string ini;
        std::string serverCatalogue;
        std::optional<marketsim::Fault> fault;
        bool localCatalogue;
    } cases[] = {
        {"nothing new", ini, Catalogue(Entry(0, "模板甲", "1.0.0.0", ArchiveUrl("/a.tar.gz"))), {}, true},
        {"no catalogue address", "", newer, {}, true},
        {"no local catalogue", ini, newer, {}, false},
        {"empty catalogue", ini, "", {}, true},
        {"catalogue not GBK", ini, std::string("\xff\xfe<\x00t\x00p\x00", 8), {}, true},
        {"catalogue error status", ini, newer, marketsim::Fault{marketsim::FaultKind::Status, 500}, true},
        {"catalogue host silent", ini, newer, marketsim::Fault{marketsim::FaultKind::Silent}, true},
    };
    for (const auto& c : cases) {
        WriteIni(c.ini);
        std::filesystem::remove(m_templateDir + "/tpVersion.xml");
        if (c.localCatalogue) WriteLocalCatalogue(local);
        ServeCatalogue(c.serverCatalogue);
        m_server.ClearFaults();
        if (c.fault) m_server.AddFault(kTplHost, kCataloguePath, *c.fault);
        m_server.ClearRequests();
        Update();
        EXPECT_TRUE(ArchivePathsAsked().empty()) << c.why;
        EXPECT_EQ(Code("模板甲"), "old code") << c.why;
        // A missing local catalogue must not be created by a run that fetched nothing.
        EXPECT_EQ(std::filesystem::exists(m_templateDir + "/tpVersion.xml"), c.localCatalogue) << c.why;
        if (c.localCatalogue) {
            EXPECT_EQ(LocalCatalogue(), local) << c.why;
        }
        // Nothing may be left in the temporary folder either, not even an empty download folder.
        EXPECT_TRUE(TempLeftovers().empty()) << c.why << ": no download folder";
        EXPECT_TRUE(m_progress.events.empty()) << c.why;
        EXPECT_EQ(m_stderr, "") << c.why;
    }
}

TEST_F(TemplateUpdate, NoDownloadFolderNoDownloads) {
    OfferNewerVersionOfInstalledTemplate();
    ServeArchive("/a.tar.gz", PackTemplate("模板甲", "new code", ArchiveFormat::TarGz));
    // A temporary folder that does not exist stops every download before it starts, so no archive
    // request is made and the record keeps the old version.
    setenv("TMPDIR", m_files.PathOf("no/such/folder").c_str(), 1);
    Update();
    EXPECT_TRUE(ArchivePathsAsked().empty());
    EXPECT_EQ(Code("模板甲"), "old code");
    EXPECT_EQ(LocalCatalogue(), Catalogue(Entry(0, "模板甲", "1.0.0.0")));
}

// The temporary folder on another file system than the template folder: each template is copied
// beside the old one, then swapped in; and what an interrupted update left there is no obstacle.
TEST_F(TemplateUpdate, TemplatesArriveFromAnotherFileSystem) {
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system";
    std::string shm = "/dev/shm/ornavel-test-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the string's own buffer is passed.
    ASSERT_NE(mkdtemp(shm.data()), nullptr);
    setenv("TMPDIR", shm.c_str(), 1);
    OfferNewerVersionOfInstalledTemplate();
    // A half-finished copy from an interrupted update sits where the new copy is placed beside the
    // old one; the update must get past it, and it is gone from the tree afterwards.
    m_files.Write("template/.ornaNew-" + Utf8("模板甲") + "/main/code.txt", "half a copy");
    ServeArchive("/a.tar.gz", PackTemplate("模板甲", "new code", ArchiveFormat::TarGz));
    Update();
    EXPECT_EQ(Code("模板甲"), "new code");
    EXPECT_EQ(TemplateTree(), (std::set<std::string>{"tpVersion.xml", Utf8("模板甲"), Utf8("模板甲/main"),
                                                     Utf8("模板甲/main/code.txt")}));
    // Nothing downloaded or extracted may stay behind on the other file system.
    EXPECT_TRUE(std::filesystem::is_empty(shm));
    std::filesystem::remove_all(shm);
}

}  // namespace
}  // namespace update_test
