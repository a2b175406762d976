#include "update/TemplateUpdate.h"

#include "platform/fs.h"
#include "platform/shell.h"
#include "update/MyProgresser.h"
#include "update/TemplateCatalogue.h"
#include "update/TemplateInstall.h"
#include "update/VendorServer.h"

namespace {

// More "Zozirurur<n>" folders than this in the temporary folder end the numbering with a failure.
constexpr int kMaxDownloadFolders = 10000;

// A folder of this run's own in the temporary folder, "" when none can be made.
std::string CreateDownloadFolder() {
    const std::string temp = plat::shell::TempFolder();
    for (int number = 0; number < kMaxDownloadFolders; ++number) {
        const std::string folder = plat::fs::Join(temp, "Zozirurur" + std::to_string(number));
        if (plat::fs::CreateNewFolder(folder)) return folder;
        if (!plat::fs::Exists(folder)) return std::string();  // not taken, so not makeable at all
    }
    return std::string();
}

// Removes the download folder with everything in it when the update is done, however it ends.
class DownloadFolderRemoval {
public:
    explicit DownloadFolderRemoval(std::string folder) : m_folder(std::move(folder)) {}
    ~DownloadFolderRemoval() { plat::fs::RemoveTree(m_folder); }
    DownloadFolderRemoval(const DownloadFolderRemoval&) = delete;
    DownloadFolderRemoval& operator=(const DownloadFolderRemoval&) = delete;

private:
    std::string m_folder;
};

}  // namespace

int DownloadAndUnpack(const std::string& address, const std::string& workFolder, const std::string& iniPath,
                      const std::string& templateDir, const std::string& templateName, ITemplateProgress& progress) {
    const std::string archive = plat::fs::Join(workFolder, "ornaTp");
    const std::string unpacked = plat::fs::Join(workFolder, "unpacked");
    if (!plat::fs::CreateNewFolder(unpacked)) return 0;
    MyProgresser progresser(iniPath, archive, unpacked, templateName, progress);
    if (DownloadFile(vendor_server::WithCacheBreaker(address), archive, progresser) != 1) return 0;
    if (progresser.Extracted() != kExtracted) return 0;
    return InstallUnpackedTemplates(unpacked, templateDir) ? 1 : 0;
}

void UpdateTemplates(const std::string& iniPath, const std::string& templateDir, ITemplateProgress& progress) {
    TemplateCatalogueCheck check;
    if (!CheckTemplateCatalogue(iniPath, templateDir, check) || check.toFetch.empty()) return;
    const std::string downloadFolder = CreateDownloadFolder();
    if (downloadFolder.empty()) return;
    DownloadFolderRemoval removal(downloadFolder);

    TemplateMap versions = check.localVersions;
    bool anyArrived = false;
    for (size_t i = 0; i < check.toFetch.size(); ++i) {
        const TemplateToFetch& item = check.toFetch[i];
        progress.OnTemplateBegin(item.name, i + 1, check.toFetch.size());
        const std::string workFolder = plat::fs::Join(downloadFolder, std::to_string(i));
        const bool arrived = plat::fs::CreateNewFolder(workFolder) &&
                             DownloadAndUnpack(item.address, workFolder, iniPath, templateDir, item.name, progress) == 1;
        plat::fs::RemoveTree(workFolder);  // the archive and whatever was not moved
        progress.OnTemplateEnd(item.name, arrived);
        if (!arrived) continue;
        versions[item.name] = item.version;
        anyArrived = true;
    }
    if (anyArrived) WriteTemplateCatalogue(templateDir, BuildTemplateCatalogue(versions));
}
