// Putting unpacked templates into the template folder. Each entry that an archive unpacked (as a
// rule one folder, the template) replaces the entry of the same name whole, never merged into it:
// the old copy stays until the new one is in place, so a failure leaves the old one as it was.
#pragma once
#include <string>

// Moves every entry of `unpacked` into `templateDir`. True when all of them are in place.
bool InstallUnpackedTemplates(const std::string& unpacked, const std::string& templateDir);
