// The library's folder upload as the program drives it (GetTaobaoIf, SetDesignUrl, GetShopVersion,
// UploadTemplateFolder) against the simulated marketplace: a standard-edition shop gets its main
// page and left area, a refused picture ends the call with the error box, and a failure leaves a
// trace line when "trace.txt" was in the current folder at start.
//
// This program's narrow literals are GBK bytes; texts are written as u"" and converted.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StderrCapture.h"
#include "marketsim/DesignPages.h"
#include "marketsim/PictureUploadPages.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/net.h"
#include "platform/text.h"
#include "tessamo.h"

namespace {

using marketsim::ShopModule;
using marketsim::ShopSection;

std::string Utf8(const std::u16string& text) { return plat::text::Utf16ToUtf8(text); }
std::string Ansi(const std::u16string& text) { return plat::text::Utf16ToAnsi(text); }
std::u16string Wide(const std::string& ansi) { return plat::text::AnsiToUtf16(ansi); }

ShopModule Module(ShopSection section, const std::string& region, const std::string& prototypeId,
                  const std::string& content) {
    return marketsim::MakeModule(section, region, prototypeId, std::string(), content);
}

// A logged-in standard-edition shop on the simulated design service and picture host, and a
// template package with a main and a left folder (GBK code files, pictures drawn by ImageMagick).
class LibraryFolderUpload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.Made());
        m_env.Set("XDG_CONFIG_HOME", m_files.PathOf("config"));   // default host names
        m_env.Set("ORNAVEL_UNATTENDED", "yes");
        {
            auto lock = m_shop.Lock();
            m_shop.loggedIn = true;
            m_shop.edition = 1;
            m_shop.AddModule(Module(ShopSection::Head, "main", "2", ""));
            m_shop.AddModule(Module(ShopSection::Body, "main", "3", "<p>old main</p>"));
            m_shop.AddModule(Module(ShopSection::Body, "main", "3", ""));
            m_shop.AddModule(Module(ShopSection::Body, "sub", "3", "<p>old left</p>"));
            m_shop.AddModule(Module(ShopSection::Body, "sub", "6", ""));
            m_shop.AddModule(Module(ShopSection::Foot, "main", "4", ""));
        }
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        marketsim::InstallDesignPages(m_server, m_shop);
        marketsim::InstallPictureUploadPages(m_server, m_shop);
        plat::net::cookies::Clear();
        plat::net::cookies::Add("wangpu.taobao.com", m_shop.SessionCookie() +
                                                         "; domain=.taobao.com; path=/");

        ASSERT_FALSE(m_files.MakePicture("tpl/main/top.jpg", "red", "12x3").empty());
        ASSERT_FALSE(m_files.MakePicture("tpl/main/logo.gif", "green").empty());
        ASSERT_FALSE(m_files.MakePicture("tpl/left/side.png", "blue").empty());
        m_files.Write("tpl/main/code.txt", Ansi(u"<img src=\"top.jpg\"><a href=\"{店铺URL}\">{店铺ID}</a>"));
        m_files.Write("tpl/main/more.txt", Ansi(u"<p>更多宝贝</p><img src=\"logo.gif\">"));
        m_files.Write("tpl/left/code.txt", Ansi(u"<img src=\"side.png\">"));

        m_library = GetTaobaoIf();
        ASSERT_NE(m_library, nullptr);
        m_library->SetDesignUrl(u"http://wangpu.taobao.com/design.htm");
    }

    void TearDown() override {
        m_server.Stop();
        plat::net::cookies::Clear();
        if (m_library) FreeTaobaoIf(m_library);
    }

    std::u16string Folder(const std::string& name) const { return Wide(m_files.PathOf(name)); }

    // "prototype:content" of the region's body modules, in layout order.
    std::vector<std::string> Region(const std::string& region) {
        auto lock = m_shop.Lock();
        std::vector<std::string> words;
        for (ShopModule* module : m_shop.ModulesIn(ShopSection::Body, region))
            words.push_back(module->prototypeId + ":" + module->content);
        return words;
    }

    const marketsim::ShopPicture* Picture(const std::string& name) {
        for (const marketsim::ShopPicture& picture : m_shop.pictures)
            if (picture.name == name) return &picture;
        return nullptr;
    }

    ScratchFolder m_files;
    ScopedEnv m_env;
    marketsim::Shop m_shop;
    marketsim::Server m_server;   // after the shop: stopped before the shop goes
    TessamoIf* m_library = nullptr;
};

TEST_F(LibraryFolderUpload, StandardEditionGetsMainPageAndLeftArea) {
    int version = -1;
    ASSERT_EQ(m_library->GetShopVersion(&version), 1);
    ASSERT_EQ(version, 1);
    ASSERT_EQ(m_library->UploadTemplateFolder(Folder("tpl/main").c_str(), false, false), 1);
    ASSERT_EQ(m_library->UploadTemplateFolder(Folder("tpl/left").c_str(), true, true), 1);

    auto lock = m_shop.Lock();
    ASSERT_EQ(m_shop.pictures.size(), 3u);
    const marketsim::ShopPicture* top = Picture("ornamaintop.jpg");
    const marketsim::ShopPicture* logo = Picture("ornamainlogo.gif");
    const marketsim::ShopPicture* side = Picture("ornaleftside.png");
    ASSERT_TRUE(top && logo && side) << "pictures are named by area: ornamain for main, ornaleft for left";
    EXPECT_TRUE(top->bytes == ScratchFolder::Read(m_files.PathOf("tpl/main/top.jpg")));
    EXPECT_TRUE(side->bytes == ScratchFolder::Read(m_files.PathOf("tpl/left/side.png")));
    const std::string topUrl = top->url, logoUrl = logo->url, sideUrl = side->url;
    lock.unlock();

    // One empty module for two texts: one module is added at the front of the region; the filled
    // module keeps its content.
    const std::vector<std::string> main = {
        "3:<img src=\"" + topUrl + "\"><a href=\"http://shop57301428.taobao.com\">57301428</a>",
        "3:<p>old main</p>",
        "3:" + Utf8(u"<p>更多宝贝</p>") + "<img src=\"" + logoUrl + "\">",
    };
    EXPECT_EQ(Region("main"), main);
    // Replaced: the old left custom module is gone, the other kind of module stays.
    EXPECT_EQ(Region("sub"), (std::vector<std::string>{"3:<img src=\"" + sideUrl + "\">", "6:"}));
}

TEST_F(LibraryFolderUpload, RefusedPictureEndsTheCallWithTheErrorBox) {
    int version = -1;
    ASSERT_EQ(m_library->GetShopVersion(&version), 1);
    {
        auto lock = m_shop.Lock();
        m_shop.pictureUploadRefusal = Utf8(u"图片空间已满");
    }
    StderrCapture capture;
    EXPECT_EQ(m_library->UploadTemplateFolder(Folder("tpl/main").c_str(), false, false), 0);
    const std::string output = capture.Stop();

    // logo.gif is listed before top.jpg.
    const std::string line = Utf8(u"message box: 错误: 上传文件 ") + m_files.PathOf("tpl/main/logo.gif") +
                             Utf8(u" 出错，错误原因-图片空间已满.\n");
    EXPECT_NE(output.find(line), std::string::npos) << output;
    EXPECT_EQ(Region("main"), (std::vector<std::string>{"3:<p>old main</p>", "3:"}));
    EXPECT_TRUE(m_server.RequestsTo("wangpu.taobao.com", "/jsonResult.htm").empty());
}

// Runs only inside the child process that LibraryTrace starts below (its current folder decides
// whether tracing is on): one refused picture upload.
TEST_F(LibraryFolderUpload, DISABLED_TraceChildRefusedUpload) {
    ASSERT_NE(std::getenv("ORNAVEL_TRACE_CHILD"), nullptr);
    int version = -1;
    ASSERT_EQ(m_library->GetShopVersion(&version), 1);
    {
        auto lock = m_shop.Lock();
        m_shop.pictureUploadRefusal = "full";
    }
    StderrCapture quiet;   // the error box line is not what this run is about
    EXPECT_EQ(m_library->UploadTemplateFolder(Folder("tpl/main").c_str(), false, false), 0);
}

// Puts this program into `folder` with the libraries it loads from its own folder (hard links,
// copies across file systems), so that the library's log, kept beside the program file, is
// written into the test's folder and never among the build's programs.
bool PlaceProgramIn(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return false;
    for (const auto& entry : fs::directory_iterator(program.parent_path(), error)) {
        const fs::path& source = entry.path();
        if (source != program && source.extension() != ".so") continue;
        const fs::path target = fs::path(folder) / source.filename();
        fs::create_hard_link(source, target, error);
        if (error) fs::copy_file(source, target, error);
        if (error) return false;
    }
    return !error;
}

// Starts this program again in `folder`, running only the child test; returns its process id, or
// -1 when it did not pass.
pid_t RunTraceChild(const std::string& folder) {
    if (!PlaceProgramIn(folder)) return -1;
    const std::string program =
        folder + "/" + std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(90);
        const int quiet = open("/dev/null", O_WRONLY);   // the child's own test report
        if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
        setenv("ORNAVEL_TRACE_CHILD", "1", 1);
        const char* arguments[] = {"integration_tests", "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=LibraryFolderUpload.DISABLED_TraceChildRefusedUpload", nullptr};
        execv(program.c_str(), const_cast<char* const*>(arguments));
        _exit(91);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? child : -1;
}

// Trace lines that the process wrote into the day's log files beside its program file in `folder`.
std::string TraceLinesOf(pid_t process, const std::string& folder) {
    const std::string mark = "(tid=" + std::to_string(process) + ")";
    std::string lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Trace", 0) != 0 || entry.path().extension() != ".log") continue;
        const std::string text = ScratchFolder::Read(entry.path().string());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start + 1);
            if (line.find(mark) != std::string::npos) lines += line;
            start = end + 1;
        }
    }
    return lines;
}

TEST(LibraryTrace, FailedUploadIsTracedOnlyWhenTheSwitchFileWasThere) {
    ScratchFolder withSwitch;
    ScratchFolder withoutSwitch;
    ASSERT_TRUE(withSwitch.Made() && withoutSwitch.Made());
    withSwitch.Write("trace.txt", "");

    const pid_t traced = RunTraceChild(withSwitch.Path());
    ASSERT_GT(traced, 0) << "the child run failed";
    const std::string lines = TraceLinesOf(traced, withSwitch.Path());
    EXPECT_NE(lines.find("Upload server report error,errcode=-1\r\n"), std::string::npos) << lines;

    const pid_t silent = RunTraceChild(withoutSwitch.Path());
    ASSERT_GT(silent, 0) << "the child run failed";
    EXPECT_EQ(TraceLinesOf(silent, withoutSwitch.Path()), "");
}

}  // namespace
