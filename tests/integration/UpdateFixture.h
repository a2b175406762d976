// The vendor's update server in the simulator, and a start of the program's own: a configuration
// file, a template folder with its catalogue, a temporary folder ($TMPDIR) whose leftovers the test
// can see, a browser that writes down what it was asked to open, message boxes answered on
// standard error, and short network timeouts so a silent server fails in seconds.
//
// This program's narrow literals are GBK bytes, as the program's are; names on disk are UTF-8.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveTool.h"
#include "ScratchFolder.h"
#include "marketsim/Server.h"
#include "marketsim/UpdateSite.h"
#include "platform/net.h"
#include "platform/text.h"

namespace update_test {

inline std::string Utf8(const std::string& ansi) { return plat::text::AnsiToUtf8(ansi); }

// Environment variables a test changes, restored afterwards.
class SavedEnvironment {
public:
    explicit SavedEnvironment(std::vector<const char*> names) {
        for (const char* name : names) {
            const char* value = getenv(name);
            m_saved.push_back({name, value != nullptr, value ? value : ""});
        }
    }
    ~SavedEnvironment() {
        for (const Saved& saved : m_saved) {
            if (saved.present) setenv(saved.name, saved.value.c_str(), 1);
            else unsetenv(saved.name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool present;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

// The vendor's template catalogue as the tests serve it.
inline constexpr char kTplHost[] = "tpl.ornavel.example";
inline constexpr char kCataloguePath[] = "/tp/tpVersion.xml";
inline constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";

inline std::string Entry(int number, const std::string& name, const std::string& version,
                         const std::string& url = "") {
    const std::string n = std::to_string(number);
    return "<tp" + n + "><name>" + name + "</name><version>" + version + "</version>" +
           (url.empty() ? "" : "<url>" + url + "</url>") + "</tp" + n + ">";
}

inline std::string Catalogue(const std::string& entries) {
    return kDeclaration + std::string("<tp>") + entries + "</tp>";
}

inline std::string ArchiveUrl(const std::string& path) {
    return "http://" + std::string(kTplHost) + path;
}

// A copy of the built program laid out as `cmake --install` lays it out under <folder>/`prefix`
// (program in bin, libraries in lib, share/ornavel with the shipped template catalogue), so it runs
// as an installed program; the program file's path.
inline std::string InstallProgramCopy(const ScratchFolder& files, const std::string& prefix = "prefix") {
    namespace fs = std::filesystem;
    const fs::path root = files.PathOf(prefix);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib");
    fs::create_directories(root / "share/ornavel/template");
    fs::copy_file(fs::path(ORNAVEL_FIXTURES) / "../../resources/template/tpVersion.xml",
                  root / "share/ornavel/template/tpVersion.xml");
    for (const fs::directory_entry& entry : fs::directory_iterator(ORNAVEL_BIN_DIR)) {
        if (entry.path().filename() == "ornavel") fs::copy_file(entry.path(), root / "bin/ornavel");
        else if (entry.path().extension() == ".so") fs::copy_file(entry.path(), root / "lib" / entry.path().filename());
    }
    return (root / "bin/ornavel").string();
}

class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.Made());
        setenv("XDG_CONFIG_HOME", m_files.MakeFolder("config").c_str(), 1);  // default host names
        setenv("TMPDIR", m_files.MakeFolder("tmp").c_str(), 1);
        setenv("ORNAVEL_UNATTENDED", "yes", 1);
        const std::string browser = m_files.Write("browser", "#!/bin/sh\nprintf '%s' \"$1\" > '" +
                                                                 m_files.PathOf("opened.tmp") + "' && mv '" +
                                                                 m_files.PathOf("opened.tmp") + "' '" +
                                                                 m_files.PathOf("opened") + "'\n");
        chmod(browser.c_str(), 0755);
        setenv("BROWSER", browser.c_str(), 1);
        m_templateDir = m_files.MakeFolder("template");
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        plat::net::cookies::Clear();
        plat::net::SetTimeouts(2, 2);
    }

    void TearDown() override {
        m_server.Stop();
        plat::net::SetTimeouts(60, 60);
    }

    std::string IniPath() const { return m_files.PathOf("ornavel.ini"); }
    void WriteIni(const std::string& lines) const { m_files.Write("ornavel.ini", lines); }
    std::string Ini() const { return ScratchFolder::Read(IniPath()); }

    // What the browser was asked to open; "" when nothing after waitMs (the opener does not wait
    // for the browser, so this does; a test that opens something waits here, so the browser is
    // done before the scratch folder goes).
    std::string Opened(int waitMs = 5000) const {
        const std::string path = m_files.PathOf("opened");
        for (int waited = 0; waited < waitMs && !std::filesystem::exists(path); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ScratchFolder::Read(path);
    }

    // Names left in the temporary folder.
    std::set<std::string> TempLeftovers() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_files.PathOf("tmp")))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::vector<marketsim::HttpRequest> RequestsTo(const std::string& host, const std::string& path = "*") const {
        return m_server.RequestsTo(host, path);
    }

    ScratchFolder m_files;
    std::string m_templateDir;
    marketsim::Server m_server;
    SavedEnvironment m_environment{{"XDG_CONFIG_HOME", "TMPDIR", "ORNAVEL_UNATTENDED", "BROWSER"}};
};

}  // namespace update_test
