// The steps of the template check and what they share; callers use TemplateCheck.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "check/TemplateCheck.h"
#include "platform/fs.h"

namespace template_check {

using Findings = std::vector<CheckFinding>;

void Error(Findings& findings, const std::string& file, const std::string& text);
void Warning(Findings& findings, const std::string& file, const std::string& text);

// `name` inside the package folder `folder` ("" for the package itself).
std::string Inside(const std::string& folder, const std::string& name);
// The listing of `folder` inside the package; empty when it cannot be listed.
std::vector<plat::fs::Entry> List(const std::string& package, const std::string& folder);
// False (and an error) when the entry's name has characters the program's code page cannot hold.
bool NameFits(const plat::fs::Entry& entry, const std::string& folder, Findings& findings);
// Size and decoding of a picture the publish uploads.
void CheckPicture(const std::string& package, const std::string& file, uint64_t size, Findings& findings);

void CheckShopSign(const std::string& package, Findings& findings);
// The code file of "main" or "left", its encoding and the pictures it names.
void CheckAreaCode(const std::string& package, const std::string& area, bool required, Findings& findings);
void CheckCategoryFolders(const std::string& package, Findings& findings);
// Files that no step of the publish reads.
void CheckUnusedFiles(const std::string& package, Findings& findings);

}  // namespace template_check
