// URL-to-file downloads: the answer goes to a temporary file beside the target, which replaces the
// target only when the whole answer (status 200, every announced byte) has arrived.
#include "platform/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "curl_common.h"
#include "platform/fs.h"
#include "platform/net.h"

namespace plat::download {
namespace {

// State that the write and progress callbacks share for one ToFile call; callbacks points at
// ToFile's argument, which stays valid for the whole perform.
struct Transfer {
    int fd;
    bool writeFailed = false;
    const Callbacks* callbacks;
    bool cancelled = false;
};

// The loop is needed because write may store fewer bytes than asked, and EINTR repeats the
// attempt. Returning 0 instead of bytes makes libcurl stop with a write error, and writeFailed
// lets ToFile report kErrInternal rather than libcurl's code.
size_t WriteToFile(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    size_t bytes = size * count, written = 0;
    while (written < bytes) {
        ssize_t done = ::write(transfer->fd, data + written, bytes - written);
        if (done < 0) {
            if (errno == EINTR) continue;
            transfer->writeFailed = true;
            return 0;
        }
        written += static_cast<size_t>(done);
    }
    return bytes;
}

// This takes over from the common AbortCheck, so it repeats the process-wide abort test before
// asking the caller. Either cause sets cancelled, so ToFile reports kErrCancelled rather than
// libcurl's aborted-by-callback error.
int Progress(void* context, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(context);
    if (plat::curl::TransfersAborted()) {
        transfer->cancelled = true;
        return 1;
    }
    if (!transfer->callbacks->onProgress) return 0;
    if (!transfer->callbacks->onProgress(static_cast<uint64_t>(received),
                                         static_cast<uint64_t>(total))) {
        transfer->cancelled = true;
        return 1;
    }
    return 0;
}

int Fail(const Callbacks& callbacks, int error) {
    if (callbacks.onError) callbacks.onError(error);
    return error;
}

}  // namespace

int ToFile(const std::string& url, const std::string& file, const Callbacks& callbacks) {
    int urlError = plat::net::CheckUrl(url);
    if (urlError != plat::net::kOk) return Fail(callbacks, urlError);

    // mkstemp fills in the six X's, so the temporary lies in the target's folder and the final
    // rename stays on one file system.
    std::string pattern = plat::fs::ToNative(file) + ".partXXXXXX";
    int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) return Fail(callbacks, plat::net::kErrInternal);
    const std::string temporary = pattern;
    // The finished file gets the mode of the file it replaces (a new one the usual 0644), not the
    // private mode of a temporary file.
    struct stat existing;
    ::fchmod(fd, ::stat(plat::fs::ToNative(file).c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                         : 0644);

    CURL* handle = plat::curl::NewTransfer();
    if (!handle) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Fail(callbacks, plat::net::kErrInternal);
    }
    char errorBuffer[CURL_ERROR_SIZE];
    // The proxy comes from the environment only; errorBuffer lives on this frame for the whole
    // perform.
    plat::curl::ApplyCommonOptions(handle, plat::curl::ProxyFor(std::string()), true, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    Transfer transfer{fd, false, &callbacks};
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Set after ApplyCommonOptions so that Progress replaces its AbortCheck for this handle.
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    // Error answers are not the file asked for: stop at once instead of storing their bodies.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);

    if (callbacks.onBegin) callbacks.onBegin();
    CURLcode result = curl_easy_perform(handle);
    long status = 0;
    // status stays 0 when no answer arrived at all, for example when the connection failed.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(handle);
    // fsync comes before close so the bytes are on disk before the rename makes them the target; a
    // failure of either counts as a write failure.
    bool closed = ::fsync(fd) == 0;
    closed &= ::close(fd) == 0;

    int error = plat::net::kOk;
    // The order decides which error wins: cancellation, then a failed write, then the HTTP status,
    // then libcurl's code. An HTTP error returns its status as the error number, so a 404 gives
    // 404, and a 204 with CURLE_OK fails with 204.
    if (transfer.cancelled) {
        error = plat::net::kErrCancelled;
    } else if (transfer.writeFailed || !closed) {
        error = plat::net::kErrInternal;
    } else if (result == CURLE_HTTP_RETURNED_ERROR || (result == CURLE_OK && status != 200)) {
        error = static_cast<int>(status);
    } else if (result != CURLE_OK) {
        error = plat::curl::ErrorNumber(result, errorBuffer);
    } else if (::rename(temporary.c_str(), plat::fs::ToNative(file).c_str()) != 0) {
        error = plat::net::kErrInternal;
    }
    // Every failure removes the temporary, so an existing target is left as it was.
    if (error != plat::net::kOk) {
        ::unlink(temporary.c_str());
        return Fail(callbacks, error);
    }
    if (callbacks.onComplete) callbacks.onComplete();
    return plat::net::kOk;
}

}  // namespace plat::download
