#include "shell/Startup.h"

#include "platform/data_folder.h"
#include "platform/dialogs.h"
#include "platform/fs.h"
#include "shell/StartupFiles.h"

namespace {

// True when the templates were carried over or there was nothing to carry; false after the
// failure message.
bool CarryTemplatesOver(const std::string& previousProgramFile, const std::string& templateDir) {
    const std::string source = PreviousTemplateDir(previousProgramFile);
    if (source == templateDir) return true;
    // Installed, the template folder does not move with the program file: an earlier installed
    // copy left no folder beside itself, and there is nothing to carry.
    if (plat::shell::IsInstalled() && !plat::fs::IsFolder(source)) return true;
    if (CopyFolder(source, templateDir, true) > 0) return true;
    plat::dialogs::MessageBox("复制模板失败，请手工复制,源目录:" + source + ",目标目录:" + templateDir, "错误");
    return false;
}

}  // namespace

void SeedTemplateFolder(const std::string& templateDir) {
    if (!plat::shell::IsInstalled() || templateDir.empty()) return;
    if (plat::fs::IsFile(plat::fs::Join(templateDir, "tpVersion.xml"))) return;
    CopyFolder(plat::fs::Join(plat::shell::ResourceFolder(), "template"), templateDir, true);
}

StartupEnd RunStartup(const std::string& configFile, const std::string& programFile,
                      const std::string& templateDir, const StartupSteps& steps, std::string& iniPath) {
    std::string previousPath;
    iniPath = PrepareIniFile(configFile, programFile, previousPath);
    if (!previousPath.empty() && !CarryTemplatesOver(previousPath, templateDir)) return StartupEnd::CopyFailed;
    SeedTemplateFolder(templateDir);
    if (steps.checkForUpdate && steps.checkForUpdate(iniPath)) return StartupEnd::UpdateAccepted;
    if (steps.updateTemplates) steps.updateTemplates(iniPath, templateDir);
    if (steps.runWindow) steps.runWindow();
    return StartupEnd::WindowClosed;
}
