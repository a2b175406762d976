/*
 * Gives the command line a wxWidgets login window. It starts the window system without a main
 * frame and runs its own event loop. It then polls the library until the seller logs in, closes
 * the window, or the time runs out.
 */
#include "shell/CommandLineLogin.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/toplevel.h>

#include <chrono>
#include <thread>

#include "shell/StartWithoutWindow.h"
#include "tessamo.h"

namespace {

bool AnyWindowShown() {
    for (wxWindow* window : wxTopLevelWindows)
        if (window->IsShown()) return true;
    return false;
}

class WxLoginWindow : public ILoginWindow {
public:
    // The application object must be a GUI one before the window system starts.
    WxLoginWindow(int argc, char** argv) : m_started((wxApp::SetInstance(new wxApp), wxEntryStart(argc, argv))) {
        if (m_started) {
            // No frame is the main window, so closing the login window must not end the
            // application.
            wxTheApp->SetExitOnFrameDelete(false);
            m_loop = std::make_unique<wxEventLoop>();
            m_activate = std::make_unique<wxEventLoopActivator>(m_loop.get());
        }
    }
    ~WxLoginWindow() override {
        // The loop stops being active before it is freed, and both go before wxEntryCleanup.
        m_activate.reset();
        m_loop.reset();
        if (m_started) wxEntryCleanup();
    }
    bool Started() const { return m_started; }

    bool LogIn(TessamoIf& library, int seconds) override {
        // A nonzero result counts as failure, and the login window is still closed.
        if (library.ShowLogin() != 0) {
            library.CloseLogin();
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            // The loop polls once per second, so a login is noticed up to a second late.
            PumpFor(std::chrono::seconds(1));
            if (library.IsLoggedIn()) return true;
            if (!AnyWindowShown()) break;  // the seller closed the login window
        }
        library.CloseLogin();
        return false;
    }

    void Pump() override {
        while (m_loop->Pending()) m_loop->Dispatch();
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
    }

private:
    void PumpFor(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool m_started;
    std::unique_ptr<wxEventLoop> m_loop;
    std::unique_ptr<wxEventLoopActivator> m_activate;
};

}  // namespace

std::unique_ptr<ILoginWindow> MakeCommandLineLoginWindow(int argc, char** argv) {
    if (!DisplayNamed()) return nullptr;
    auto window = std::make_unique<WxLoginWindow>(argc, argv);
    // After a failed start the object is dropped, and its destructor skips wxEntryCleanup.
    if (!window->Started()) return nullptr;
    return window;
}
