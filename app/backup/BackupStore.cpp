// Backup folders: naming, writing under a temporary name, listing and pruning.
#include "backup/BackupStore.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>

#include "backup/BackupFiles.h"
#include "platform/fs.h"
#include "regex/Regex.h"

namespace {

// Name of a folder being written; never matches a backup's name.
std::string PartialName(const std::string& name) { return ".partial-" + name + "-" + std::to_string(getpid()); }

// The time stamp and the same-second number of a backup's folder name; false for any other name.
bool ParseBackupName(const std::string& name, const std::string& shopId, std::string& stamp, int& number) {
    // Group 1 must equal shopId exactly, so shop "12" never claims a folder of shop "123". The
    // optional group 3 is the same-second number: "12-yyyymmdd-HHMMSS-2" gives 2, and no suffix
    // gives 0, which sorts below 2.
    static const CRegex kName(R"re(^(\d+)-(\d{8}-\d{6})(?:-(\d{1,4}))?$)re");
    CRegexMatch match;
    if (!kName.Match(name, 0, match) || match.Group(name, 1) != shopId) return false;
    stamp = match.Group(name, 2);
    number = match.TookPart(3) ? std::atoi(match.Group(name, 3).c_str()) : 0;
    return true;
}

// A folder that a backup of the shop by a process that no longer runs was cut off in.
bool IsAbandonedPartial(const std::string& name, const std::string& shopId) {
    // Matches the ".partial-<shop>-<stamp>-<pid>" form that PartialName builds from
    // BackupFolderName.
    static const CRegex kPartial(R"re(^\.partial-(\d+)-\d{8}-\d{6}-(\d{1,9})$)re");
    CRegexMatch match;
    if (!kPartial.Match(name, 0, match) || match.Group(name, 1) != shopId) return false;
    const pid_t writer = static_cast<pid_t>(std::atol(match.Group(name, 2).c_str()));
    // Signal 0 only probes for the process. Only ESRCH (no such process) counts as abandoned, so
    // this process's own folder, a live writer's folder, or one whose probe fails for another
    // reason is kept.
    return writer != getpid() && kill(writer, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string DefaultBackupsRoot() {
    // An unset or empty XDG_DATA_HOME falls back to HOME; if HOME is also unset, ".local/share" is
    // joined onto an empty folder.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string root;
    if (dataHome && *dataHome) {
        root = plat::fs::FromNative(dataHome);
    } else {
        const char* home = std::getenv("HOME");
        root = plat::fs::Join(plat::fs::FromNative(home ? home : ""), ".local/share");
    }
    return plat::fs::Join(plat::fs::Join(root, "ornavel"), "backups");
}

std::string BackupFolderName(const std::string& shopId, std::time_t when) {
    std::tm local{};
    // The fixed-width stamp makes string order match time order, and ListBackups relies on this
    // when it sorts.
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return shopId + "-" + stamp;
}

bool StoreBackup(const CShopSnapshot& snapshot, const std::string& root, std::time_t when, std::string& folder,
                 std::string& error) {
    const std::string name = BackupFolderName(snapshot.shopId, when);
    const std::string partial = plat::fs::Join(root, PartialName(name));
    // A leftover of this exact name can only come from an earlier run that had the same process id
    // and the same second.
    plat::fs::RemoveTree(partial);  // left by an earlier run of this process id
    if (!plat::fs::CreateFolders(root) || !plat::fs::CreateNewFolder(partial)) {
        error = "无法创建备份文件夹 " + root;
        return false;
    }
    // substr drops "<shop id>-" from the name, so the manifest's "created" holds only the stamp.
    if (!WriteBackupFiles(snapshot, name.substr(snapshot.shopId.size() + 1), partial, error)) {
        plat::fs::RemoveTree(partial);
        return false;
    }
    // Two backups within one second get numbered names.
    for (int number = 0; number < 100; ++number) {
        const std::string candidate = plat::fs::Join(root, number ? name + "-" + std::to_string(number + 1) : name);
        if (plat::fs::Exists(candidate)) continue;
        if (plat::fs::Rename(partial, candidate)) {
            folder = candidate;
            return true;
        }
        break;
    }
    // Reached after a failed rename or when all 100 names exist. The partial folder is removed so
    // no part of this backup is left.
    plat::fs::RemoveTree(partial);
    error = "无法完成备份文件夹 " + plat::fs::Join(root, name);
    return false;
}

std::vector<std::string> ListBackups(const std::string& root, const std::string& shopId) {
    struct Found {
        std::string stamp;
        int number;
        std::string path;
    };
    std::vector<plat::fs::Entry> entries;
    plat::fs::ListFolder(root, entries);
    std::vector<Found> found;
    for (const plat::fs::Entry& entry : entries) {
        std::string stamp;
        int number = 0;
        const std::string path = plat::fs::Join(root, entry.name);
        // A folder counts only when it holds the manifest, which WriteBackupFiles writes last.
        if (entry.isFolder && ParseBackupName(entry.name, shopId, stamp, number) &&
            plat::fs::IsFile(plat::fs::Join(path, kManifestName)))
            found.push_back(Found{stamp, number, path});
    }
    // Newest first: the larger stamp wins, and within one second the larger number wins.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
    });
    std::vector<std::string> paths;
    for (const Found& backup : found) paths.push_back(backup.path);
    return paths;
}

void PruneBackups(const std::string& root, const std::string& shopId, size_t keep) {
    const std::vector<std::string> backups = ListBackups(root, shopId);
    // For example, 12 backups with keep 10 removes the two oldest; keep 0 removes them all.
    for (size_t i = keep; i < backups.size(); ++i) plat::fs::RemoveTree(backups[i]);
    std::vector<plat::fs::Entry> entries;
    plat::fs::ListFolder(root, entries);
    for (const plat::fs::Entry& entry : entries)
        if (entry.isFolder && IsAbandonedPartial(entry.name, shopId)) plat::fs::RemoveTree(plat::fs::Join(root, entry.name));
}
