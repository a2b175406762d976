// Which templates to fetch: the vendor's catalogue (configuration key "tpUpdateUrl") against the
// local catalogue "tpVersion.xml" in the template folder; and writing the local catalogue.
#pragma once
#include <string>
#include <vector>

#include "update/CatalogueText.h"

struct TemplateToFetch {
    std::string name;     // ANSI code page; the template's folder name
    std::string address;  // archive address, empty when the server gave none
    std::string version;  // the server's version, recorded once the template arrived whole
};

struct TemplateCatalogueCheck {
    std::vector<TemplateToFetch> toFetch;  // in name order
    TemplateMap localVersions;             // the local catalogue as it is
};

// False when there is nothing to compare: no "tpUpdateUrl", no answer (or an empty one) from the
// server, no local catalogue. Otherwise true, with the templates that are new on the server or
// have a newer version there; server entries whose name or version cannot be kept are left out.
bool CheckTemplateCatalogue(const std::string& iniPath, const std::string& templateDir, TemplateCatalogueCheck& check);

// Replaces the local catalogue with `text` (written beside it, then renamed over it, so it is
// never left half-written). False when it could not be written.
bool WriteTemplateCatalogue(const std::string& templateDir, const std::string& text);
