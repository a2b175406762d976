// Test program of the GUI suite: starts wx without running its main loop, so tests can create
// windows and web views and pump events themselves (GuiPump.h). Needs a display: run it under
// xvfb-run. Listing the tests needs none.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const char kRunFolderPrefix[] = "ornavel-gui-";

class GuiTestApp : public wxApp {
public:
    bool OnInit() override {
        // Tests open and close windows one after another; the last one closing ends nothing.
        SetExitOnFrameDelete(false);
        return true;
    }
};

// WebKit's helper processes outlive this one for a moment and may still write into the folder of a
// finished run; such folders are swept when the next run starts.
void SweepFinishedRuns(const std::string& tempFolder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tempFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kRunFolderPrefix, 0) != 0) continue;
        const size_t start = std::strlen(kRunFolderPrefix);
        const std::string pid = name.substr(start, name.find('-', start) - start);
        if (!std::filesystem::exists("/proc/" + pid, error))
            std::filesystem::remove_all(entry.path(), error);
    }
}

// WebKit under a virtual X server: no GPU, and as root its web process sandbox cannot be set up.
// Its disk cache and website data go to a folder of this run: test programs running side by side
// would otherwise share them (and answers cached by one would reach the other).
std::string PrepareWebKit() {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
    const char* temp = std::getenv("TMPDIR");
    const std::string tempFolder = temp && *temp ? temp : "/tmp";
    SweepFinishedRuns(tempFolder);
    std::string folder =
        tempFolder + "/" + kRunFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(folder.data())) return std::string();
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    const std::string webKitFolder = PrepareWebKit();
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "gui_tests: the user interface cannot start on display \"%s\"\n",
                     display ? display : "");
        return 1;
    }
    int result = 0;
    {
        std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
        wxEventLoopActivator active(loop.get());
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ignored;
    if (!webKitFolder.empty()) std::filesystem::remove_all(webKitFolder, ignored);
    return result;
}
