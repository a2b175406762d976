// The template update at start-up: templates that are new or newer on the vendor's server are
// downloaded, unpacked and put into the template folder, and the local catalogue records those
// that arrived whole. Blocks until done (runs before the main window opens); every failure is
// quiet and the start goes on.
#pragma once
#include <string>

#include "update/TemplateProgress.h"

// `iniPath` is the configuration file ("tpUpdateUrl", the extractor); `templateDir` the template
// folder, which holds "tpVersion.xml". Downloads go to a folder "Zozirurur<n>" in the temporary
// folder ($TMPDIR, else /tmp), which is removed afterwards whatever happened.
void UpdateTemplates(const std::string& iniPath, const std::string& templateDir, ITemplateProgress& progress);

// Downloads one template archive (with a cache breaker) into `workFolder`, unpacks it there and
// moves what it held into `templateDir`. 1 when the template arrived whole, else 0.
int DownloadAndUnpack(const std::string& address, const std::string& workFolder, const std::string& iniPath,
                      const std::string& templateDir, const std::string& templateName, ITemplateProgress& progress);
