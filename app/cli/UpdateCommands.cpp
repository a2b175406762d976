/*
 * Runs the start-up template update or the program update check on its own. Each command first
 * switches dialogs to unattended mode, then prepares the configuration file as start-up does and
 * passes its path to the update code.
 */
#include "cli/UpdateCommands.h"

#include <cstdio>
#include <string>

#include "platform/dialogs.h"
#include "platform/shell.h"
#include "shell/Startup.h"
#include "shell/StartupFiles.h"
#include "update/StderrProgress.h"
#include "update/TemplateUpdate.h"
#include "update/UpdateCheck.h"

namespace {

// The configuration file as start-up prepares it.
std::string PreparedIniFile() {
    // The previous-program string is not read again by these commands.
    std::string previousProgramFile;
    return PrepareIniFile(plat::shell::ConfigFile(), plat::shell::ProgramFile(), previousProgramFile);
}

}  // namespace

int RunUpdateTemplatesCommand() {
    plat::dialogs::SetUnattended();
    CStderrProgress progress;
    const std::string iniPath = PreparedIniFile();
    // The template folder is seeded before UpdateTemplates works on the same folder.
    SeedTemplateFolder(GetTemplateDir());
    UpdateTemplates(iniPath, GetTemplateDir(), progress);
    return 0;
}

int RunCheckUpdateCommand() {
    plat::dialogs::SetUnattended();
    std::string offered;
    CheckForUpdate(PreparedIniFile(), &offered);
    // An empty version string means no update was offered.
    if (offered.empty()) std::printf("up to date\n");
    else std::printf("update available: %s\n", offered.c_str());
    return 0;
}
