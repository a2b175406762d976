/*
 * Handles the download events of one archive: bytes go to the template progress under the
 * template's name, completion starts the unpacking, and failure shows a message box.
 */
#include "update/MyProgresser.h"

#include "platform/dialogs.h"

MyProgresser::MyProgresser(const std::string& configFile, const std::string& archivePath, const std::string& folder,
                           const std::string& templateName, ITemplateProgress& progress)
    : m_strConfigFile(configFile), m_strArchivePath(archivePath), m_strFolder(folder),
      m_strTemplateName(templateName), m_progress(progress) {}

bool MyProgresser::OnDownloadComplete() {
    // The result is kept for Extracted(), because this method returns true even when unpacking
    // fails.
    m_extracted = ExtractArchive(m_strConfigFile, m_strArchivePath, m_strFolder);
    return true;
}

void MyProgresser::OnDownloadError(int) {
    plat::dialogs::MessageBox("download error", "error");
}

void MyProgresser::OnDownloadProgress(uint64_t maximum, uint64_t current) {
    // The order changes from (maximum, current) to (received, total).
    m_progress.OnTemplateBytes(m_strTemplateName, current, maximum);
}
