// The program's data and resource folders, chosen by how the program was started.
#include "platform/data_folder.h"

#include <cstdlib>

#include "platform/fs.h"
#include "platform/shell.h"

namespace plat::shell {
namespace {

// <prefix>/share/ornavel for a program file in <prefix>/bin.
std::string SharedFolderOfInstall() {
    // The parent of the program folder is the prefix: a program in /usr/bin gives
    // /usr/share/ornavel. An empty parent gives an empty answer, which IsInstalled treats as not
    // installed.
    const std::string prefix = plat::fs::FolderOf(ProgramFolder());
    if (prefix.empty()) return std::string();
    return plat::fs::Join(plat::fs::Join(prefix, "share"), "ornavel");
}

std::string UserDataHome() {
    const char* value = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts; a relative or empty one falls back to
    // $HOME/.local/share, and a missing HOME gives "/.local/share".
    if (value && value[0] == '/') return plat::fs::FromNative(value);
    const char* home = std::getenv("HOME");
    return plat::fs::FromNative(std::string(home ? home : "") + "/.local/share");
}

}  // namespace

// A folder named bin is not enough: share/ornavel must also exist beside it, otherwise data and
// resources stay next to the program.
bool IsInstalled() {
    if (plat::fs::FileName(ProgramFolder()) != "bin") return false;
    const std::string shared = SharedFolderOfInstall();
    return !shared.empty() && plat::fs::IsFolder(shared);
}

std::string DataFolder() {
    if (!IsInstalled()) return ProgramFolder();
    return plat::fs::Join(UserDataHome(), "ornavel");
}

std::string ResourceFolder() {
    if (IsInstalled()) return SharedFolderOfInstall();
    return plat::fs::Join(ProgramFolder(), "resources");
}

}  // namespace plat::shell
