// Program and template versions: four decimal numbers separated by dots ("1.2.0.15"), major,
// minor, build and revision.
#pragma once
#include <array>
#include <string>

using VersionNumbers = std::array<int, 4>;

// Reads a version as "%d.%d.%d.%d" reads it: numbers may have a sign and leading white space;
// the reading stops at the first piece that does not fit, and the numbers not read count as 0.
// A number too large for an int is taken as the largest (or smallest) int.
VersionNumbers ParseVersion(const std::string& text);

// True when `local` comes before `remote`: major first, then minor, build and revision, so
// 1.2.0.0 is newer than 1.1.5.0.
bool IsOlderVersion(const std::string& local, const std::string& remote);
