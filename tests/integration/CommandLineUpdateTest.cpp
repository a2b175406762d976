// `ornavel --update-templates` and `ornavel --check-update` run as a script runs them, from an
// installed layout (so the templates go to the user's data folder, not beside the test's build),
// against the simulated vendor server.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>

#include "ArchiveTool.h"
#include "ProgramRun.h"
#include "UpdateFixture.h"
#include "marketsim/UpdateSite.h"

namespace update_test {
namespace {

// Runs an installed copy of the program whose configuration points its template update at the
// simulated catalogue.
class CommandLineUpdate : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        // Set in this process before any run, so runs that inherit the environment get a data
        // folder inside the scratch folder, where TemplateFolder looks.
        setenv("XDG_DATA_HOME", m_files.MakeFolder("data").c_str(), 1);
        m_program = InstallProgramCopy(m_files);
        // A CRLF ini file that gives the template update address in section common.
        m_files.Write("config/ornavel.ini", "[common]\r\ntpUpdateUrl=" + ArchiveUrl(kCataloguePath) + "\r\n");
    }

    ProgramRun Run(const std::string& option, const std::string& environment = "") const {
        return RunProgram(m_files, {option}, "-u DISPLAY " + environment, m_program);
    }
    std::string TemplateFolder() const { return m_files.PathOf("data/ornavel/template"); }

    std::string m_program;
};

TEST_F(CommandLineUpdate, TemplateUpdateFillsTheUsersTemplateFolder) {
    m_files.Write("pack/spring/main/code.txt", "spring code");
    const std::string archive = m_files.PathOf("spring.tar.gz");
    ASSERT_TRUE(ornavel_test::PackArchive(ornavel_test::ArchiveFormat::TarGz, m_files.PathOf("pack"), "spring", archive));
    // The archive, and a one-entry catalogue naming it, are both served from the template host.
    marketsim::ServeArchive(m_server, kTplHost, "/spring.tar.gz", ScratchFolder::Read(archive));
    marketsim::ServeCatalogue(m_server, kTplHost, kCataloguePath,
                              Catalogue(Entry(0, "spring", "1.0.0.0", ArchiveUrl("/spring.tar.gz"))));

    const ProgramRun run = Run("--update-templates");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ScratchFolder::Read(TemplateFolder() + "/spring/main/code.txt"), "spring code") << run.err;
    EXPECT_NE(ScratchFolder::Read(TemplateFolder() + "/tpVersion.xml").find("spring"), std::string::npos);
    // Downloading and unpacking leave no temporary files behind.
    EXPECT_TRUE(TempLeftovers().empty());
    EXPECT_FALSE(std::filesystem::exists(m_files.PathOf("prefix/bin/template"))) << "nothing beside the program";
}

TEST_F(CommandLineUpdate, CheckUpdateSaysWhatItFoundAndAsksUnattended) {
    marketsim::ServeManifest(m_server, "<version>2.1.0.0</version><download>http://dl.example/a.html</download>");
    // ORNAVEL_UNATTENDED answers the program's question, and "no" declines opening the download
    // page.
    const ProgramRun declined = Run("--check-update", "ORNAVEL_UNATTENDED=no");
    EXPECT_EQ(declined.status, 0) << declined.err;
    EXPECT_EQ(declined.out, "update available: 2.1.0.0\n");
    EXPECT_EQ(Opened(200), "") << "declined: nothing opened";

    // With "yes", the download address is opened and the version is taken as accepted.
    const ProgramRun accepted = Run("--check-update", "ORNAVEL_UNATTENDED=yes");
    EXPECT_EQ(accepted.out, "update available: 2.1.0.0\n");
    EXPECT_EQ(Opened(), "http://dl.example/a.html");

    // The accepted version is recorded: the same manifest finds nothing newer now.
    const ProgramRun again = Run("--check-update");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "up to date\n");
}

}  // namespace
}  // namespace update_test
