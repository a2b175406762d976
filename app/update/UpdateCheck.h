// The program update check at start-up: the vendor's manifest names the newest version and where
// to get it; when it is newer than the installed one and the seller agrees, the download address
// is opened in the seller's browser and the program ends so the new version can be installed.
#pragma once
#include <string>

// `iniPath` is the configuration file (section "common": "updateUrl", "version"). True only when
// the seller accepted the update and its address was handed to the browser; the caller then ends
// the program. Every failure ends the check quietly with false and the start goes on. Blocks
// (network, a question to the seller); runs on the thread that starts the program. When the
// manifest names a newer version, `offeredVersion` (if given) receives it, whatever the answer.
bool CheckForUpdate(const std::string& iniPath, std::string* offeredVersion = nullptr);

// The address to open for the manifest's download text: the vendor's download page when the text
// is empty or not an http or https address; else the text, with a cache breaker
// ("&t=<seconds>" after a query, else "?&t=<seconds>") unless it ends in ".htm" or ".html".
std::string DownloadAddress(const std::string& manifestDownload);
