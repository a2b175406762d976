// The marketplace session of a command-line publish: a cookie file loaded into the process cookie
// store before any request, and written back after a login in the login window.
#pragma once
#include <string>

// Loads `path`. False with `error` naming the problem (missing, unreadable, not a cookie file, no
// marketplace cookie). `warning` is set (and the load goes on) when others may read the file.
bool LoadSessionFile(const std::string& path, std::string& error, std::string& warning);

// Whether the process cookie store holds a cookie that requests to the marketplace would carry.
bool HasMarketplaceSession();
