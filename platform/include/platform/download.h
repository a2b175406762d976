// Downloads an address to a file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace plat::download {

struct Callbacks {
    std::function<void()> onBegin;
    // Bytes received and the total (0 when unknown). Return false to cancel.
    std::function<bool(uint64_t received, uint64_t total)> onProgress;
    std::function<void()> onComplete;
    std::function<void(int error)> onError;  // plat::net error number or the HTTP status
};

// Downloads synchronously. The target file is replaced only by a completed download (status 200,
// every byte received); otherwise it stays as it was. Returns 0 on success, else the error.
int ToFile(const std::string& url, const std::string& file, const Callbacks& callbacks = {});

}  // namespace plat::download
