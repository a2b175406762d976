// Posts local files to a web server as multipart form data: extra form fields, progress
// notifications, and large files cut into several requests.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/net.h"

namespace plat::fs {
class InputFile;
}

// Receiver of an uploader's progress notifications.
// Note: every operation is called on the thread that runs Uploader::Upload, while the uploader's
// lock is held; a receiver must not call back into the same uploader.
class IUploadProgress {
public:
    // Byte counts of the current file: its whole size and the bytes handed to the connection.
    virtual void OnProgress(uint64_t total, uint64_t done) = 0;
    virtual void OnFileBegin(const std::u16string& path) = 0;
    // A file (or, after its files, a whole folder) was sent and the server accepted it.
    virtual void OnFileDone(const std::u16string& path) = 0;
    virtual void OnFolderBegin(const std::u16string& folder) = 0;
    // Belongs to the receiver's interface for other senders; the uploader never raises it.
    virtual void OnExtraEvent(int value) = 0;
    // -1 when an upload failed.
    virtual void OnState(int state) = 0;

protected:
    ~IUploadProgress() = default;
};

class Uploader {
public:
    // Files up to this size go in one request; larger ones in chunks.
    static constexpr uint64_t kWholeLimit = 40960;
    static constexpr uint64_t kChunkSize = 0x50000;   // 327,680 bytes
    static constexpr size_t kBlockSize = 10240;       // progress granularity of a whole send
    static constexpr size_t kAnswerBlock = 2048;
    static constexpr const char* kDefaultBoundary = "----nbceooq13241247ABZ";

    Uploader();
    virtual ~Uploader();
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    // 0 when the file does not exist; otherwise queues it: 1.
    int AddFile(const std::u16string& path);
    // Queues a folder whose files (sub-folders included) are sent after the queued files.
    void AddFolder(const std::u16string& folder);
    // Replaces the value of a field of that name, else appends it; fields go out in first-set order.
    void SetField(const std::u16string& name, const std::u16string& value);
    // Value of a field, nullptr when no such field is set.
    const std::u16string* Field(const std::u16string& name) const;

    // 1 every queued file sent and accepted; -1 a file failed (the rest are not sent); 0 empty URL.
    // Clears the queued files, folders and folder text afterwards; the form fields stay.
    int Upload(const std::u16string& url);

    // What the server's answer means: 1 accepted, anything else refused. This version reads the
    // number after "result=" (0 when absent).
    virtual int ParseAnswer(const char* bytes, size_t length);

    // "image/jpeg", "image/gif" or "text/plain" by the file name's extension.
    static const char* ContentTypeFor(const std::string& fileName);

    void SetProgress(IUploadProgress* progress) { m_progress = progress; }
    void SetFolderText(const std::u16string& text) { m_folderText = text; }
    void SetCookieText(const std::string& text) { m_cookieText = text; }
    void SetFileFieldName(const std::string& name) { m_fileFieldName = name; }
    void SetReferrer(const std::u16string& referrer) { m_referrer = referrer; }

private:
    struct Target;
    class WholeBody;

    bool SendOne(const std::u16string& path, const std::u16string& url);
    int SendFile(const std::u16string& path, const std::u16string& url);
    int SendWhole(const Target& target, plat::fs::InputFile& file, uint64_t size,
                  const std::string& fileName);
    int SendChunked(const Target& target, plat::fs::InputFile& file, uint64_t size,
                    const std::string& fileName);
    // Reads the whole answer into ParseAnswer's result; false when nothing arrived.
    bool ReadAnswer(plat::net::Request& request, int& result);

    std::string FormFieldsText() const;
    std::string FolderPart() const;
    std::string FilePartHead(const std::string& fileName) const;
    std::string Delimiter() const;

    std::vector<std::u16string> m_files;
    std::vector<std::u16string> m_folders;
    std::vector<std::pair<std::u16string, std::u16string>> m_fields;
    std::string m_boundary = kDefaultBoundary;
    plat::net::Session m_session;
    std::u16string m_folderText;
    IUploadProgress* m_progress = nullptr;
    std::mutex m_lock;
    std::string m_cookieText;
    std::string m_fileFieldName = "file";
    std::u16string m_referrer;
};
