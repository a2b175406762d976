// The automatic backup before a publish: reads what the publish would change in the logged-in shop
// (ShopReader.h) and stores it as a backup folder (BackupStore.h), keeping the newest ten per shop.
#pragma once
#include <string>

class CUpLoad;

// Backs up the shop the publisher is logged in to into a new folder under `backupsRoot`
// (DefaultBackupsRoot() for the user's). True with the folder's full path; false with the reason
// (GBK) when the shop could not be read or the backup not written; no backup is listed then and a
// publish must not start.
bool BackUpShop(CUpLoad& upload, const std::string& backupsRoot, std::string& backupFolder, std::string& error);
