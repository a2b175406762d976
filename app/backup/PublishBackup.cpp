/*
 * Decides from the configuration whether a publish is backed up and where, then runs that backup
 * and writes its log lines before the publish starts.
 */
#include "backup/PublishBackup.h"

#include "backup/BackupStore.h"
#include "backup/ShopBackup.h"
#include "platform/profile.h"

std::string BackupsRootFor(const std::string& iniPath) {
    // An empty iniPath skips the lookup, and a missing key reads as 1, so backups stay on unless
    // the key is set to 0.
    if (!iniPath.empty() && plat::profile::GetInt(iniPath, "common", "backup", 1) == 0) return std::string();
    return DefaultBackupsRoot();
}

bool BackUpBeforePublish(CUpLoad& upload, const std::string& backupsRoot, ILogSink& log, std::string& folder,
                         std::string& error) {
    folder.clear();
    if (backupsRoot.empty()) return true;
    log.AddLog("正在备份店铺");
    if (!BackUpShop(upload, backupsRoot, folder, error)) {
        log.AddLog("备份失败，没有发布: " + error);
        return false;
    }
    log.AddLog("已备份到 " + folder);
    return true;
}
