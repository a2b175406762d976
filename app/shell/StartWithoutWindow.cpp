/*
 * Runs the whole start-up when no window can open. The update check and the template update run as
 * usual, with progress on standard error, while the window step only records that it was reached.
 * The exit status then tells why the program stops, and DisplayNamed decides from the environment
 * whether this path is taken.
 */
#include "shell/StartWithoutWindow.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/shell.h"
#include "shell/Startup.h"
#include "shell/StartupFiles.h"
#include "update/StderrProgress.h"
#include "update/TemplateUpdate.h"
#include "update/UpdateCheck.h"

bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable set to the empty string counts as naming no display.
        if (value && *value) return true;
    }
    return false;
}

int RunStartupWithoutWindow(const char* why) {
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
    // The window step is skipped only when the update was accepted, so reaching this return means
    // that case.
    if (!windowWanted) return 0;
    std::fprintf(stderr, "ornavel: %s; the window cannot open\n", why);
    return 1;
}
