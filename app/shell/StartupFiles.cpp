/*
 * Keeps the per-user configuration's record of the program file's path and copies template trees
 * when that path changes. PrepareIniFile runs first and yields the previous path, which decides
 * whether a copy is needed. CopyFolder then walks the source breadth first and copies the files
 * that its attribute and time checks accept. GetTemplateDir and SetTemplateDir share one
 * process-wide override, which wins over the data folder.
 */
#include "shell/StartupFiles.h"

#include <deque>
#include <limits>
#include <vector>

#include "platform/data_folder.h"
#include "platform/fs.h"
#include "platform/profile.h"

namespace {

std::string g_templateDirOverride;

constexpr char kSection[] = "common";
constexpr char kInstallDirKey[] = "installDir";

std::string WithoutTrailingSeparator(std::string path) {
    // A lone separator is kept, so the root "/" stays a path rather than becoming "".
    if (path.size() > 1 && path.back() == plat::fs::kSeparator) path.pop_back();
    return path;
}

bool ShouldCopy(const plat::fs::Entry& file, const std::string& targetFile, bool onlyNewer) {
    // Entries with neither the archive nor the normal attribute are never copied, whatever
    // onlyNewer says.
    if (!(file.attributes & (plat::fs::kAttrArchive | plat::fs::kAttrNormal))) return false;
    if (!onlyNewer || !plat::fs::IsFile(targetFile)) return true;
    // An equal modification time counts as up to date, so the file is not copied again.
    return plat::fs::ModifiedTime(targetFile) < file.modified;
}

}  // namespace

std::string PrepareIniFile(const std::string& configFile, const std::string& programFile,
                           std::string& previousPath) {
    previousPath.clear();
    if (configFile.empty()) return std::string();
    const std::string folder = plat::fs::FolderOf(configFile);
    if (!folder.empty() && !plat::fs::CreateFolders(folder)) return std::string();

    std::string recorded;
    plat::profile::GetString(configFile, kSection, kInstallDirKey, "", recorded,
                             std::numeric_limits<size_t>::max());
    // On a first start nothing is recorded yet, so "" differs from the program file. The record is
    // then written and previousPath stays "", which asks for no copy.
    if (recorded != programFile) {
        plat::profile::WriteString(configFile, kSection, kInstallDirKey, programFile);
        previousPath = recorded;
    }
    return configFile;
}

int CopyFolder(const std::string& source, const std::string& target, bool onlyNewer) {
    if (source.empty() || target.empty()) return -1;
    const std::string from = WithoutTrailingSeparator(source);
    const std::string to = WithoutTrailingSeparator(target);
    if (!plat::fs::IsFolder(from) || !plat::fs::CreateFolders(to)) return 0;

    // The empty relative path stands for the root. Each subfolder found is queued after its
    // siblings, so the walk goes level by level.
    std::deque<std::string> pending{""};  // folders relative to both roots
    while (!pending.empty()) {
        const std::string relative = pending.front();
        pending.pop_front();
        std::vector<plat::fs::Entry> entries;
        // Returning here leaves whatever was already copied in place.
        if (!plat::fs::ListFolder(plat::fs::Join(from, relative), entries)) return 0;
        for (const plat::fs::Entry& entry : entries) {
            const std::string name = relative.empty() ? entry.name : plat::fs::Join(relative, entry.name);
            const std::string targetPath = plat::fs::Join(to, name);
            if (entry.isFolder) {
                if (!plat::fs::CreateFolder(targetPath)) return 0;
                pending.push_back(name);
            } else if (ShouldCopy(entry, targetPath, onlyNewer)) {
                plat::fs::CopyFile(plat::fs::Join(from, name), targetPath, true);
            }
        }
    }
    return 1;
}

std::string GetTemplateDir() {
    if (!g_templateDirOverride.empty()) return g_templateDirOverride;
    const std::string folder = plat::shell::DataFolder();
    if (folder.empty()) return std::string();
    return plat::fs::Join(folder, "template");
}

std::string PreviousTemplateDir(const std::string& previousProgramFile) {
    return plat::fs::Join(plat::fs::FolderOf(previousProgramFile), "template");
}

void SetTemplateDir(const std::string& folder) {
    g_templateDirOverride = folder;
}
