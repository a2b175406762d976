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
#include <memory>

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override {
        // Tests open and close windows one after another; the last one closing ends nothing.
        SetExitOnFrameDelete(false);
        return true;
    }
};

// WebKit under a virtual X server: no GPU, and as root its web process sandbox cannot be set up.
void PrepareWebKit() {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    PrepareWebKit();
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "gui_tests: the user interface cannot start (no display?)\n");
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
    return result;
}
