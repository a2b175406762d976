// The template check: what in a package would publish a broken or incomplete shop, found before
// anything on the marketplace changes. Only the areas to be published are checked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "publisher/PublishAreas.h"

struct CheckFinding {
    enum class Level { Error, Warning };
    Level level = Level::Error;
    std::string file;  // path inside the package, '/'-separated, ANSI ("" for the package itself)
    std::string text;  // ANSI, as the log shows it
};

// The largest picture the marketplace's picture space takes (3 MiB); larger uploads are refused.
constexpr uint64_t kLargestPicture = 3u * 1024u * 1024u;

// Findings for the package in `packageFolder` (ANSI path), in a fixed order: shop sign, main page,
// left area, categories, then files the package does not use.
std::vector<CheckFinding> CheckTemplatePackage(const std::string& packageFolder, const PublishAreas& areas);

bool HasErrors(const std::vector<CheckFinding>& findings);

// "错误"/"警告" + ": " + file + ": " + text, for the log.
std::string FindingLogLine(const CheckFinding& finding);
