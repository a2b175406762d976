// The real program's start, without a display: the update check comes before the template update
// and the window, and an accepted update ends the program before either.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.h"
#include "UpdateFixture.h"

namespace update_test {
namespace {

class ProgramStartTest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        m_files.Write("config/ornavel.ini", "[common]\r\ntpUpdateUrl=http://tpl.example/tpVersion.xml\r\n");
        marketsim::ServeCatalogue(m_server, "tpl.example", "/tpVersion.xml", "<tp></tp>");
        marketsim::ServeManifest(m_server, "<version>2.0.0.0</version>\r\n<download>http://dl.example/ornavel-2.htm</download>");
    }

    // The program without a display, no arguments: the start-up and, where it gets that far, the
    // attempt to open the window.
    ProgramRun Run(const std::string& program = std::string()) const {
        return RunProgram(m_files, {}, "-u DISPLAY -u WAYLAND_DISPLAY", program);
    }
};

TEST_F(ProgramStartTest, AnAcceptedUpdateEndsTheProgramBeforeTheTemplatesAndTheWindow) {
    const ProgramRun run = Run();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Opened(), "http://dl.example/ornavel-2.htm");
    EXPECT_FALSE(RequestsTo(marketsim::kUpdateHost).empty());
    EXPECT_TRUE(RequestsTo("tpl.example").empty()) << "the template update ran after an accepted update";
    EXPECT_EQ(run.err.find("window cannot open"), std::string::npos) << run.err;
}

TEST_F(ProgramStartTest, ADeclinedUpdateGoesOnToTheTemplatesThenTheWindow) {
    setenv("ORNAVEL_UNATTENDED", "no", 1);
    const ProgramRun run = Run();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(Opened(300), "");
    EXPECT_FALSE(RequestsTo("tpl.example").empty()) << "no template update";
    EXPECT_NE(run.err.find("; the window cannot open"), std::string::npos)
        << run.err;
    const std::string ini = ScratchFolder::Read(m_files.PathOf("config/ornavel.ini"));
    EXPECT_NE(ini.find("installDir=" + std::string(ORNAVEL_BIN_DIR) + "/ornavel"), std::string::npos) << ini;
}

// Installed (program in <prefix>/bin, libraries in <prefix>/lib, <prefix>/share/ornavel), the
// program's folder is not the seller's to write: the template folder is made in the user's data
// folder from what the installation ships, and downloaded templates go there.
TEST_F(ProgramStartTest, InstalledTheTemplatesGoToTheUsersDataFolder) {
    namespace fs = std::filesystem;
    const std::string program = InstallProgramCopy(m_files);
    const SavedEnvironment savedData({"XDG_DATA_HOME"});
    setenv("XDG_DATA_HOME", m_files.PathOf("data").c_str(), 1);
    setenv("ORNAVEL_UNATTENDED", "no", 1);
    m_files.Write("pack/tpl/main/code.txt", "code");
    ASSERT_TRUE(ornavel_test::PackArchive(ornavel_test::ArchiveFormat::TarGz, m_files.PathOf("pack"), "tpl",
                                          m_files.PathOf("tpl.tar.gz")));
    marketsim::ServeArchive(m_server, "tpl.example", "/tpl.tar.gz", ScratchFolder::Read(m_files.PathOf("tpl.tar.gz")));
    marketsim::ServeCatalogue(m_server, "tpl.example", "/tpVersion.xml",
                              "<tp0><name>tpl</name><version>1.0.0.0</version><url>http://tpl.example/tpl.tar.gz</url></tp0>");

    const ProgramRun run = Run(program);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(ScratchFolder::Read(m_files.PathOf("data/ornavel/template/tpl/main/code.txt")), "code") << run.err;
    EXPECT_FALSE(fs::exists(m_files.PathOf("prefix/bin/template")));
    const std::string ini = ScratchFolder::Read(m_files.PathOf("config/ornavel.ini"));
    EXPECT_NE(ini.find("installDir=" + program), std::string::npos) << ini;
}

}  // namespace
}  // namespace update_test
