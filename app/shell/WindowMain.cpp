// The window side of the program: the whole start-up, then the main window. Without a display the
// start-up still runs (configuration, template copy, update check, template update with progress
// on standard error) and the program then says why no window opens.
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/shell.h"
#include "shell/OrnavelApp.h"
#include "shell/Startup.h"
#include "shell/StartupFiles.h"
#include "update/StderrProgress.h"
#include "update/TemplateUpdate.h"
#include "update/UpdateCheck.h"

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

int RunWithoutDisplay() {
    StartupSteps steps;
    steps.checkForUpdate = [](const std::string& iniPath) { return CheckForUpdate(iniPath); };
    steps.updateTemplates = [](const std::string& iniPath, const std::string& templateDir) {
        CStderrProgress progress;
        UpdateTemplates(iniPath, templateDir, progress);
    };
    bool windowWanted = false;
    steps.runWindow = [&windowWanted] { windowWanted = true; };
    std::string iniPath;
    const StartupEnd end = RunStartup(plat::shell::ConfigFile(), plat::shell::ProgramFile(), GetTemplateDir(),
                                      steps, iniPath);
    if (end == StartupEnd::CopyFailed) return 1;
    if (!windowWanted) return 0;
    std::fprintf(stderr, "ornavel: no display (DISPLAY is not set); the window cannot open\n");
    return 1;
}

}  // namespace

int RunWindow(int argc, char** argv) {
    if (!HasDisplay()) return RunWithoutDisplay();
    wxApp::SetInstance(new COrnavelApp);
    return wxEntry(argc, argv);
}
