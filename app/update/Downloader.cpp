/*
 * Adapts the platform download's callbacks to an IDownloaderProgresser and turns the platform's
 * result into this program's 1 or 0.
 */
#include "update/Downloader.h"

#include "platform/download.h"

int DownloadFile(const std::string& address, const std::string& file, IDownloaderProgresser& progresser) {
    plat::download::Callbacks callbacks;
    callbacks.onBegin = [&] { progresser.OnDownloadBegin(); };
    callbacks.onProgress = [&](uint64_t received, uint64_t total) {
        // The platform reports (received, total); the progresser takes the total first.
        progresser.OnDownloadProgress(total, received);
        return true;
    };
    callbacks.onComplete = [&] { progresser.OnDownloadComplete(); };
    callbacks.onError = [&](int error) { progresser.OnDownloadError(error); };
    // The platform's 0 means success and becomes 1; any other value gives 0.
    return plat::download::ToFile(address, file, callbacks) == 0 ? 1 : 0;
}
