// The progress window of the template download at start-up, under a real X server: what it shows
// as a download reports, and a real template update driving it. Leaves a screenshot in the build
// folder (screenshots/template-progress.png) for a person to look at.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ArchiveTool.h"
#include "GuiPump.h"
#include "ScratchFolder.h"
#include "marketsim/Server.h"
#include "marketsim/UpdateSite.h"
#include "platform/net.h"
#include "shell/TemplateProgressWindow.h"
#include "update/TemplateUpdate.h"

namespace {

// Narrow literals in this program are GBK, as the program's are; u8 literals are UTF-8.
wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

// Fixture that gives each test a new progress window, created hidden and destroyed after the test.
class TemplateProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override { m_window = new CTemplateProgressWindow(); }
    void TearDown() override {
        // After Destroy, the pump waits up to 5 seconds for the top-level window count to reach
        // zero, so the next test starts with no window left over.
        m_window->Destroy();
        gui_test::PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000);
    }

    CTemplateProgressWindow* m_window = nullptr;
};

TEST_F(TemplateProgressWindowTest, ShowsTheTemplateTheBarAndTheBytes) {
    EXPECT_FALSE(m_window->IsShown()) << "nothing to show before a template begins";
    // The arguments are the template's name (a GBK literal), its position 1 and the count 2, which
    // the name text shows as "(1/2)".
    m_window->OnTemplateBegin("模板甲", 1, 2);
    EXPECT_TRUE(m_window->IsShown());
    EXPECT_EQ(m_window->NameText(), Utf8(u8"正在下载模板 模板甲 (1/2)"));
    EXPECT_EQ(m_window->BarValue(), 0);

    // 640 KiB of 1 MiB is 0.625 of the download; the expected bar value 625 and the one-decimal
    // texts follow from that fraction.
    m_window->OnTemplateBytes("模板甲", 640 * 1024, 1024 * 1024);
    EXPECT_EQ(m_window->BarValue(), 625);
    EXPECT_EQ(m_window->BytesText(), "640.0 KB / 1.0 MB");
    gui_test::PumpFor(300);
    const std::string folder = std::string(ORNAVEL_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    const std::string shot = folder + "/template-progress.png";
    // The whole root window is captured, not cropped to the progress window.
    ASSERT_TRUE(ornavel_test::RunTool("import -window root " + ornavel_test::Quoted(shot)));
    EXPECT_GT(std::filesystem::file_size(shot), 0u);

    m_window->OnTemplateBytes("模板甲", 3 * 1024 * 1024, 0);  // the size unknown: the bar only moves
    EXPECT_EQ(m_window->BytesText(), "3.0 MB");
    // A successful end fills the bar to kBarRange even though the last report gave no total.
    m_window->OnTemplateEnd("模板甲", true);
    EXPECT_EQ(m_window->BarValue(), CTemplateProgressWindow::kBarRange);
}

TEST_F(TemplateProgressWindowTest, ARealTemplateUpdateDrivesIt) {
    ScratchFolder files;
    ASSERT_TRUE(files.Made());
    // TMPDIR is saved so the end of the test can restore it; meanwhile temporary files go into the
    // scratch folder.
    const char* previousTemp = getenv("TMPDIR");
    const std::string savedTemp = previousTemp ? previousTemp : "";
    setenv("TMPDIR", files.MakeFolder("tmp").c_str(), 1);
    marketsim::Server server;
    ASSERT_TRUE(server.Start());
    // The proxy points at the local server, so requests for tpl.example reach it.
    marketsim::PointProxyAt(server);

    files.Write("pack/tpl/main/code.txt", std::string(300 * 1024, 'x'));
    ASSERT_TRUE(ornavel_test::PackArchive(ornavel_test::ArchiveFormat::BsdtarZip, files.PathOf("pack"), "tpl",
                                          files.PathOf("tpl.zip")));
    const std::string archive = ScratchFolder::Read(files.PathOf("tpl.zip"));
    marketsim::ServeArchive(server, "tpl.example", "/tpl.zip", archive);
    // The served catalogue lists one template, tpl, while the local catalogue is empty, so tpl is
    // downloaded and counted as "(1/1)".
    marketsim::ServeCatalogue(server, "tpl.example", "/tpVersion.xml",
                              "<tp0><name>tpl</name><version>1.0.0.0</version><url>http://tpl.example/tpl.zip</url></tp0>");
    files.Write("ornavel.ini", "[common]\r\ntpUpdateUrl=http://tpl.example/tpVersion.xml\r\n");
    files.Write("template/tpVersion.xml", "<tp></tp>");

    // The window is passed as the progress receiver; after the update returns, it still shows the
    // last state it was given.
    UpdateTemplates(files.PathOf("ornavel.ini"), files.PathOf("template"), *m_window);
    EXPECT_TRUE(m_window->IsShown());
    EXPECT_EQ(m_window->NameText(), Utf8(u8"正在下载模板 tpl (1/1)"));
    EXPECT_EQ(m_window->BarValue(), CTemplateProgressWindow::kBarRange);
    // The archive's size was known, so the bytes text has the "done / total" form rather than the
    // single size shown when the total is unknown.
    EXPECT_NE(m_window->BytesText().Find(" / "), wxNOT_FOUND) << m_window->BytesText();
    EXPECT_TRUE(std::filesystem::exists(files.PathOf("template/tpl/main/code.txt")));

    server.Stop();
    // TMPDIR is put back as it was, or removed if it was unset.
    if (previousTemp) setenv("TMPDIR", savedTemp.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
