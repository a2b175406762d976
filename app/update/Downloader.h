// Downloads of template archives to a file, with the transfer's events reported to a progresser.
#pragma once
#include <cstdint>
#include <string>

// What a download reports while it runs. Note: called on the thread that runs DownloadFile.
class IDownloaderProgresser {
public:
    virtual void OnDownloadBegin() = 0;
    // The file is complete and in place; the return value is the progresser's own result.
    virtual bool OnDownloadComplete() = 0;
    // The download failed with a platform error number or the HTTP status; the file was not made.
    virtual void OnDownloadError(int error) = 0;
    // Bytes received so far of `maximum` (0 when the server did not announce a length).
    virtual void OnDownloadProgress(uint64_t maximum, uint64_t current) = 0;

protected:
    ~IDownloaderProgresser() = default;
};

// Downloads `address` to `file`, replacing it only when the whole answer arrived. 1 when it did
// (after OnDownloadComplete ran), else 0 (after OnDownloadError ran).
int DownloadFile(const std::string& address, const std::string& file, IDownloaderProgresser& progresser);
