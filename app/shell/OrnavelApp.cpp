#include "shell/OrnavelApp.h"

#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include <memory>

#include "platform/shell.h"
#include "shell/Globals.h"
#include "shell/OrnavelDlg.h"
#include "shell/Startup.h"
#include "shell/StartupFiles.h"
#include "shell/TemplateProgressWindow.h"
#include "update/TemplateUpdate.h"
#include "update/UpdateCheck.h"

wxIMPLEMENT_APP_NO_MAIN(COrnavelApp);

bool COrnavelApp::OnInit() {
    wxInitAllImageHandlers();
    return true;
}

int COrnavelApp::OnRun() {
    // The template progress window repaints from the download's callbacks before the main window
    // runs its own loop; that needs a loop to be active.
    std::unique_ptr<wxEventLoopBase> startLoop(GetTraits()->CreateEventLoop());
    wxEventLoopActivator activeLoop(startLoop.get());
    StartupSteps steps;
    steps.checkForUpdate = [](const std::string& iniPath) { return CheckForUpdate(iniPath); };
    steps.updateTemplates = [](const std::string& iniPath, const std::string& templateDir) {
        auto* progress = new CTemplateProgressWindow();
        UpdateTemplates(iniPath, templateDir, *progress);
        progress->Destroy();
    };
    steps.runWindow = [this] {
        COrnavelDlg* window = new COrnavelDlg();
        SetTopWindow(window);
        window->ShowModal();
        // Waits for a publish still going before the publisher and the library's objects go.
        window->Destroy();
        ProcessIdle();
    };
    const StartupEnd end = RunStartup(plat::shell::ConfigFile(), plat::shell::ProgramFile(), GetTemplateDir(),
                                      steps, m_iniPath);
    return end == StartupEnd::CopyFailed ? 1 : 0;
}
