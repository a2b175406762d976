// A backup on disk: a folder with manifest.json (the shop's structure, texts in UTF-8), the code
// of each module in modules/<n>.html and the bytes of each picture in pictures/<n>.bin, where n is
// the entry's place in the manifest. The manifest records each file's size and CRC-32, so a damaged
// backup is recognised before anything is restored from it.
#pragma once
#include <string>

#include "backup/ShopSnapshot.h"

inline constexpr char kManifestName[] = "manifest.json";
inline constexpr int kManifestFormat = 1;

// Writes the snapshot into `folder` (which must exist and be empty). False with the reason when a
// file cannot be written (a full disk): what was written stays for the caller to remove.
bool WriteBackupFiles(const CShopSnapshot& snapshot, const std::string& created, const std::string& folder,
                      std::string& error);

// Full path of the file that holds the bytes of the backup's picture number `index`.
std::string BackupPictureFile(const std::string& folder, size_t index);

// Reads a backup folder back. False with the reason when the manifest is missing or malformed, or a
// file is missing or not the file the manifest describes.
bool ReadBackupFiles(const std::string& folder, CShopSnapshot& snapshot, std::string& error);
