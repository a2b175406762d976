#include "update/TemplateInstall.h"

#include <vector>

#include "platform/fs.h"
#include "platform/shell.h"

namespace {

// The new copy arrives beside the old one first (across file systems that is a copy, which may
// fail half-way); only then do two renames within the template folder swap them.
bool ReplaceWhole(const std::string& from, const std::string& target) {
    const std::string folder = plat::fs::FolderOf(target), name = plat::fs::FileName(target);
    const std::string incoming = plat::fs::Join(folder, ".ornaNew-" + name);
    const std::string previous = plat::fs::Join(folder, ".ornaOld-" + name);
    plat::fs::RemoveTree(incoming);  // left by an update that was interrupted
    if (!plat::shell::MoveWhole(from, incoming)) return false;
    const bool hadOld = plat::fs::KindOf(target) != plat::fs::Kind::Missing;
    if (hadOld && !(plat::fs::RemoveTree(previous) && plat::fs::Rename(target, previous))) {
        plat::fs::RemoveTree(incoming);
        return false;
    }
    if (!plat::fs::Rename(incoming, target)) {
        if (hadOld) plat::fs::Rename(previous, target);
        plat::fs::RemoveTree(incoming);
        return false;
    }
    if (hadOld) plat::fs::RemoveTree(previous);
    return true;
}

}  // namespace

bool InstallUnpackedTemplates(const std::string& unpacked, const std::string& templateDir) {
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(unpacked, entries)) return false;
    bool all = true;
    for (const plat::fs::Entry& entry : entries)
        all &= ReplaceWhole(plat::fs::Join(unpacked, entry.name), plat::fs::Join(templateDir, entry.name));
    return all;
}
