// The backup before a publish.
#include "backup/ShopBackup.h"

#include <ctime>

#include "backup/BackupStore.h"
#include "backup/ShopReader.h"

bool BackUpShop(CUpLoad& upload, const std::string& backupsRoot, std::string& backupFolder, std::string& error) {
    CShopSnapshot snapshot;
    CShopReader reader(upload);
    // A reader error and a store error both get the same "备份失败: " prefix.
    if (!reader.ReadShop(snapshot, error)) {
        error = "备份失败: " + error;
        return false;
    }
    if (!StoreBackup(snapshot, backupsRoot, std::time(nullptr), backupFolder, error)) {
        error = "备份失败: " + error;
        return false;
    }
    // Pruning runs only after a successful store, so a failed backup never removes older ones. It
    // also clears the shop's abandoned partial folders.
    PruneBackups(backupsRoot, snapshot.shopId);
    return true;
}
