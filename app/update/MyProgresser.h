// The progresser of one template archive's download: passes the bytes on to what the seller sees,
// unpacks the archive once it is complete, and tells the seller when the download failed.
#pragma once
#include <string>

#include "update/ArchiveExtractor.h"
#include "update/Downloader.h"
#include "update/TemplateProgress.h"

class MyProgresser : public IDownloaderProgresser {
public:
    // `configFile` names the extractor; the archive is unpacked into `folder`.
    MyProgresser(const std::string& configFile, const std::string& archivePath, const std::string& folder,
                 const std::string& templateName, ITemplateProgress& progress);

    void OnDownloadBegin() override {}
    // Unpacks the archive; true (the unpacking's own result is ExtractResult()).
    bool OnDownloadComplete() override;
    // A message box "download error" (once per archive).
    void OnDownloadError(int error) override;
    void OnDownloadProgress(uint64_t maximum, uint64_t current) override;

    // The unpacking's result; kExtractFailed until the download completed.
    ExtractResult Extracted() const { return m_extracted; }

private:
    std::string m_strConfigFile;
    std::string m_strArchivePath;
    std::string m_strFolder;
    std::string m_strTemplateName;
    ITemplateProgress& m_progress;
    ExtractResult m_extracted = kExtractFailed;
};
