// The real program's start, without a display: the update check comes before the template update
// and the window, and an accepted update ends the program before either.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <string>

#include "UpdateFixture.h"

namespace update_test {
namespace {

struct ProgramRun {
    int exitStatus = -1;
    std::string output;  // standard error and output together
};

ProgramRun RunProgram(const std::string& program = std::string(ORNAVEL_BIN_DIR) + "/ornavel") {
    ProgramRun run;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + ornavel_test::Quoted(program) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ProgramStartTest : public UpdateFixture {
protected:
    void SetUp() override {
        // Builds without the window (the sanitizer build) have no program.
        if (!std::filesystem::exists(std::string(ORNAVEL_BIN_DIR) + "/ornavel")) GTEST_SKIP() << "no program built";
        UpdateFixture::SetUp();
        m_files.Write("config/ornavel.ini", "[common]\r\ntpUpdateUrl=http://tpl.example/tpVersion.xml\r\n");
        marketsim::ServeCatalogue(m_server, "tpl.example", "/tpVersion.xml", "<tp></tp>");
        marketsim::ServeManifest(m_server, "<version>2.0.0.0</version>\r\n<download>http://dl.example/ornavel-2.htm</download>");
    }
};

TEST_F(ProgramStartTest, AnAcceptedUpdateEndsTheProgramBeforeTheTemplatesAndTheWindow) {
    const ProgramRun run = RunProgram();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(Opened(), "http://dl.example/ornavel-2.htm");
    EXPECT_FALSE(RequestsTo(marketsim::kUpdateHost).empty());
    EXPECT_TRUE(RequestsTo("tpl.example").empty()) << "the template update ran after an accepted update";
    EXPECT_EQ(run.output.find("window cannot open"), std::string::npos) << run.output;
}

TEST_F(ProgramStartTest, ADeclinedUpdateGoesOnToTheTemplatesThenTheWindow) {
    setenv("ORNAVEL_UNATTENDED", "no", 1);
    const ProgramRun run = RunProgram();
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_EQ(Opened(300), "");
    EXPECT_FALSE(RequestsTo("tpl.example").empty()) << "no template update";
    EXPECT_NE(run.output.find("ornavel: no display (DISPLAY is not set); the window cannot open"), std::string::npos)
        << run.output;
    const std::string ini = ScratchFolder::Read(m_files.PathOf("config/ornavel.ini"));
    EXPECT_NE(ini.find("installDir=" + std::string(ORNAVEL_BIN_DIR) + "/ornavel"), std::string::npos) << ini;
}

// Installed (program in <prefix>/bin, libraries in <prefix>/lib, <prefix>/share/ornavel), the
// program's folder is not the seller's to write: the template folder is made in the user's data
// folder from what the installation ships, and downloaded templates go there.
TEST_F(ProgramStartTest, InstalledTheTemplatesGoToTheUsersDataFolder) {
    namespace fs = std::filesystem;
    const fs::path bin = std::string(ORNAVEL_BIN_DIR);
    const fs::path prefix = m_files.PathOf("prefix");
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "lib");
    fs::create_directories(prefix / "share/ornavel/template");
    fs::copy_file(fs::path(ORNAVEL_FIXTURES) / "../../resources/template/tpVersion.xml",
                  prefix / "share/ornavel/template/tpVersion.xml");
    fs::copy_file(bin / "ornavel", prefix / "bin/ornavel");
    for (const char* library : {"libtessamo.so", "libplatform.so"}) fs::copy_file(bin / library, prefix / "lib" / library);
    const SavedEnvironment savedData({"XDG_DATA_HOME"});
    setenv("XDG_DATA_HOME", m_files.PathOf("data").c_str(), 1);
    setenv("ORNAVEL_UNATTENDED", "no", 1);
    m_files.Write("pack/tpl/main/code.txt", "code");
    ASSERT_TRUE(ornavel_test::PackArchive(ornavel_test::ArchiveFormat::TarGz, m_files.PathOf("pack"), "tpl",
                                          m_files.PathOf("tpl.tar.gz")));
    marketsim::ServeArchive(m_server, "tpl.example", "/tpl.tar.gz", ScratchFolder::Read(m_files.PathOf("tpl.tar.gz")));
    marketsim::ServeCatalogue(m_server, "tpl.example", "/tpVersion.xml",
                              "<tp0><name>tpl</name><version>1.0.0.0</version><url>http://tpl.example/tpl.tar.gz</url></tp0>");

    const ProgramRun run = RunProgram((prefix / "bin/ornavel").string());
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_EQ(ScratchFolder::Read(m_files.PathOf("data/ornavel/template/tpl/main/code.txt")), "code") << run.output;
    EXPECT_FALSE(fs::exists(prefix / "bin/template"));
    const std::string ini = ScratchFolder::Read(m_files.PathOf("config/ornavel.ini"));
    EXPECT_NE(ini.find("installDir=" + (prefix / "bin/ornavel").string()), std::string::npos) << ini;
}

}  // namespace
}  // namespace update_test
