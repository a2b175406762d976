// Where backups live: <root>/<shop id>-<yyyymmdd-HHMMSS>[-n]/, written under a temporary name and
// renamed when complete, so a folder that bears a backup's name always holds a whole backup. The
// newest ten per shop are kept.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "backup/ShopSnapshot.h"

inline constexpr size_t kBackupsKeptPerShop = 10;

// $XDG_DATA_HOME/ornavel/backups (~/.local/share/ornavel/backups without it), in the ANSI code page.
std::string DefaultBackupsRoot();

// "<shop id>-<yyyymmdd-HHMMSS>" of a local time.
std::string BackupFolderName(const std::string& shopId, std::time_t when);

// Writes a whole backup into the root and returns its folder. False with the reason (nothing of
// it is left behind then).
bool StoreBackup(const CShopSnapshot& snapshot, const std::string& root, std::time_t when, std::string& folder,
                 std::string& error);

// Complete backups of a shop under the root, newest first (full paths).
std::vector<std::string> ListBackups(const std::string& root, const std::string& shopId);

// Removes a shop's backups beyond the newest `keep`, and what backups of the shop left when their
// process ended before they were whole.
void PruneBackups(const std::string& root, const std::string& shopId, size_t keep = kBackupsKeptPerShop);
