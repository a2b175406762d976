// Multipart uploads: small files in one streamed request, large files in fixed-size chunks, each
// chunk its own request on the same connection.
#include "Uploader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "TraceLog.h"
#include "platform/file_body.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace {

// The marketplace's upload pages were written for this browser generation, older than the one
// the rest of the library announces (plat::net::kBrowserAgent).
constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

// Paths, URLs and field texts reach the platform layer in the ANSI code page, so every conversion
// goes through this helper.
std::string Ansi(const std::u16string& wide) { return plat::text::Utf16ToAnsi(wide); }

// Every file of a folder and of its sub-folders, depth first in listing order.
void CollectFiles(const std::string& folder, std::vector<std::u16string>& files) {
    // A folder that cannot be listed adds nothing and is not reported, so Upload treats it as an
    // empty folder that was sent.
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(folder, entries)) return;
    for (const plat::fs::Entry& entry : entries) {
        std::string path = plat::fs::Join(folder, entry.name);
        if (entry.isFolder)
            CollectFiles(path, files);
        else
            files.push_back(plat::text::AnsiToUtf16(path));
    }
}

}  // namespace

// Holds what every request of one file needs. The connection is held by reference, so a Target
// must not outlive the SendFile call that opened it.
struct Uploader::Target {
    plat::net::Connection& connection;
    std::string object;
    unsigned flags;
};

Uploader::Uploader() : m_session(kAgent) {}

Uploader::~Uploader() = default;

int Uploader::AddFile(const std::u16string& path) {
    // Existence is checked only here. A file removed before Upload fails later with an open error.
    if (!plat::fs::IsFile(Ansi(path))) return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    m_files.push_back(path);
    return 1;
}

void Uploader::AddFolder(const std::u16string& folder) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_folders.push_back(folder);
}

void Uploader::SetField(const std::u16string& name, const std::u16string& value) {
    // The linear search keeps the order in which names were first set, and FormFieldsText sends
    // the fields in that order.
    for (auto& field : m_fields) {
        if (field.first == name) {
            field.second = value;
            return;
        }
    }
    m_fields.emplace_back(name, value);
}

// The pointer points into m_fields and is invalidated when a later SetField appends a new name.
const std::u16string* Uploader::Field(const std::u16string& name) const {
    for (const auto& field : m_fields)
        if (field.first == name) return &field.second;
    return nullptr;
}

int Uploader::Upload(const std::u16string& url) {
    // An empty URL returns before taking the lock and leaves the queues as they are.
    if (url.empty()) return 0;
    // AddFile and AddFolder called from other threads wait until the whole upload has ended.
    std::lock_guard<std::mutex> lock(m_lock);
    bool sent = true;
    for (const std::u16string& path : m_files) {
        if (!SendOne(path, url)) {
            sent = false;
            break;
        }
    }
    // The `sent` test stops the folders as soon as a queued file, or a file of an earlier folder,
    // has failed.
    for (size_t i = 0; sent && i < m_folders.size(); ++i) {
        const std::u16string& folder = m_folders[i];
        std::vector<std::u16string> files;
        CollectFiles(Ansi(folder), files);
        // OnFolderBegin comes after the listing. OnFileDone is raised again with the folder's path
        // once all of its files went through, and an empty folder still gets both calls.
        if (m_progress) m_progress->OnFolderBegin(folder);
        for (const std::u16string& path : files) {
            if (!SendOne(path, url)) {
                sent = false;
                break;
            }
        }
        if (sent && m_progress) m_progress->OnFileDone(folder);
    }
    // The queues are cleared on failure too, so files that failed or were never reached are
    // dropped.
    m_files.clear();
    m_folders.clear();
    m_folderText.clear();
    return sent ? 1 : -1;
}

bool Uploader::SendOne(const std::u16string& path, const std::u16string& url) {
    if (m_progress) m_progress->OnFileBegin(path);
    // Below 1 means failure: -1 for connection or request trouble, -2 for file trouble, 0 for a
    // broken send, or a refusing server result.
    if (SendFile(path, url) < 1) {
        if (m_progress) m_progress->OnState(-1);
        return false;
    }
    if (m_progress) m_progress->OnFileDone(path);
    return true;
}

int Uploader::SendFile(const std::u16string& path, const std::u16string& url) {
    plat::net::CrackedUrl parts;
    // Each file cracks the URL and opens its own connection. The chunks of one file then share
    // that connection through Target.
    if (!plat::net::CrackUrl(Ansi(url), parts)) {
        TraceLog::Write(u"Connection fail,err=%d", int(plat::net::kErrBadUrl));
        return -1;
    }
    const bool secure = parts.scheme == "https";
    auto connection = m_session.Connect(parts.host, parts.port, secure, parts.user, parts.password);
    if (!connection) {
        TraceLog::Write(u"Connection fail,err=%d", int(plat::net::kErrCannotConnect));
        return -1;
    }
    Target target{*connection, parts.object,
                  plat::net::kFlagReload | plat::net::kFlagKeepConnection |
                      (secure ? unsigned(plat::net::kFlagSecure) : 0u)};

    const std::string ansiPath = Ansi(path);
    plat::fs::InputFile file(ansiPath);
    if (!file.IsOpen()) {
        TraceLog::Write(u"Open file error,err=%d", errno);
        return -2;
    }
    const int64_t size = file.Size();
    if (size < 0) {
        TraceLog::Write(u"Open file error,err=%d", errno);
        return -2;
    }
    const std::string fileName = plat::fs::FileName(ansiPath);
    // The limit is inclusive. A file of exactly 40,960 bytes, or an empty one, goes whole; a file
    // of 40,961 bytes goes as one chunk marked as the end.
    if (static_cast<uint64_t>(size) <= kWholeLimit)
        return SendWhole(target, file, static_cast<uint64_t>(size), fileName);
    return SendChunked(target, file, static_cast<uint64_t>(size), fileName);
}

int Uploader::SendWhole(const Target& target, plat::fs::InputFile& file, uint64_t size,
                        const std::string& fileName) {
    auto request = OpenMultipartPost(target);
    if (!request) return -1;
    if (!m_referrer.empty())
        request->AddHeader("Referer: " + Ansi(m_referrer), plat::net::HeaderMode::Replace);
    if (!m_cookieText.empty())
        request->AddHeader("Cookie: " + m_cookieText, plat::net::HeaderMode::Replace);

    // Head, the file in blocks (progress after each), form fields, closing delimiter.
    plat::net::FileBody body(Delimiter() + FolderPart() + FilePartHead(fileName), file, size,
                             {FormFieldsText(), "\r\n--" + m_boundary + "--\r\n"}, kBlockSize,
                             [this](uint64_t read, uint64_t total) {
                                 // FileBody reports (read, size) while the receiver takes (total,
                                 // done), so the arguments are swapped here.
                                 if (m_progress) m_progress->OnProgress(total, read);
                             });
    // A transport failure returns 0. TraceSendFailure uses where the body stood to say which part
    // broke.
    if (!request->SendStreamed(body.TotalLength(), body.Source())) {
        TraceSendFailure(body, request->LastError());
        return 0;
    }
    int result = 0;
    // An empty answer counts as a failure even when the send itself succeeded.
    if (!ReadAnswer(*request, result)) {
        TraceLog::Write(u"InternetReadFile,errcode=%d", request->LastError());
        return -1;
    }
    if (result != 1) TraceLog::Write(u"Upload server report error,errcode=%d", result);
    return result;
}

int Uploader::SendChunked(const Target& target, plat::fs::InputFile& file, uint64_t size,
                          const std::string& fileName) {
    const std::string delimiter = Delimiter();
    const std::string fields = FormFieldsText();
    const std::string closing = "\r\n--" + m_boundary + "--\r\n";
    // Example with 700,000 bytes: chunks start at offsets 0, 327,680 and 655,360. The last chunk
    // is 44,640 bytes and alone carries __end, since 655,360 + 327,680 >= 700,000.
    for (uint64_t offset = 0; offset < size; offset += kChunkSize) {
        // Progress is reported as the offset before each chunk, so it starts at 0 and never
        // reaches the full size.
        if (m_progress) m_progress->OnProgress(size, offset);
        const bool last = offset + kChunkSize >= size;
        const size_t length = static_cast<size_t>(std::min(kChunkSize, size - offset));

        // Each chunk is a complete form built in memory: the folder part, the offset field, __end
        // on the last chunk, the file head, the chunk's bytes, the fields and the closing
        // delimiter.
        std::string body = delimiter + FolderPart();
        body += "Content-Disposition: form-data; name=\"offset\"\r\n";
        body += "\r\n" + std::to_string(offset) + "\r\n" + delimiter;
        if (last) {
            body += "Content-Disposition: form-data; name=\"__end\"\r\n";
            body += "\r\n1\r\n" + delimiter;
        }
        body += FilePartHead(fileName);
        const size_t chunkAt = body.size();
        body.resize(chunkAt + length);
        size_t got = 0;
        // Read may return fewer bytes than asked for, so the loop repeats until the chunk is full.
        while (got < length) {
            long count = file.Read(&body[chunkAt + got], length - got);
            if (count <= 0) {
                // The file shrank or became unreadable since its size was taken.
                TraceLog::Write(u"ReadFile error,errcode=%d", count < 0 ? errno : 0);
                return -2;
            }
            got += static_cast<size_t>(count);
        }
        body += fields;
        body += closing;

        // A new request is opened for each chunk on the shared connection, only after the previous
        // chunk's answer was read.
        auto request = OpenMultipartPost(target);
        if (!request) return -2;
        if (!request->Send(std::string(), body.data(), body.size())) {
            TraceLog::Write(u"HttpSendRequest error,errcode=%d", request->LastError());
            return -1;
        }
        int result = 0;
        if (!ReadAnswer(*request, result)) {
            TraceLog::Write(u"InternetReadFile,errcode=%d", request->LastError());
            return -1;
        }
        // The first refused chunk ends the file and returns the server's value.
        if (result != 1) {
            TraceLog::Write(u"Upload server report error,errcode=%d", result);
            return result;
        }
    }
    return 1;
}

std::unique_ptr<plat::net::Request> Uploader::OpenMultipartPost(const Target& target) const {
    auto request = target.connection.OpenRequest("POST", target.object, target.flags);
    if (!request) {
        TraceLog::Write(u"HttpOpenRequest error");
        return nullptr;
    }
    request->AddHeader("Content-Type: multipart/form-data, boundary=" + m_boundary,
                       plat::net::HeaderMode::Replace);
    return request;
}

void Uploader::TraceSendFailure(const plat::net::FileBody& body, int error) {
    using Part = plat::net::FileBody::Part;
    // The file check comes first. A read error stops the send while the body stands in the file
    // part, and it would otherwise be logged as a transport error.
    if (body.FileFailed()) {
        TraceLog::Write(u"InternetWriteFile error,errcode=%d", body.FileError());
        TraceLog::Write(u"Send data error");
    } else if (!body.Asked()) {
        TraceLog::Write(u"Send content len error.");
    } else if (body.CurrentPart() == Part::Head) {
        TraceLog::Write(u"Send header error.");
    } else if (body.CurrentPart() == Part::File) {
        TraceLog::Write(u"InternetWriteFile error,errcode=%d", error);
        TraceLog::Write(u"Send data error");
    } else if (body.CurrentTail() == 0) {
        TraceLog::Write(u"Send form data error");
    } else {
        // Everything was handed over; the connection broke at the end or in the answer.
        TraceLog::Write(u"HttpEndRequest error,errcode=%d", error);
    }
}

bool Uploader::ReadAnswer(plat::net::Request& request, int& result) {
    std::string answer;
    char block[kAnswerBlock];
    for (;;) {
        size_t count = request.Read(block, sizeof block);
        if (count == 0) break;
        answer.append(block, count);
    }
    if (answer.empty()) return false;
    result = ParseAnswer(answer.data(), answer.size());
    return true;
}

int Uploader::ParseAnswer(const char* bytes, size_t length) {
    const std::string answer(bytes, length);
    const size_t at = answer.find("result=");
    if (at == std::string::npos) return 0;
    // The offset skips the seven characters of "result=". Example: "ok result=1\n" gives 1,
    // "result=-3" gives -3, and non-digits after it give 0.
    return static_cast<int>(std::strtol(answer.c_str() + at + 7, nullptr, 10));
}

const char* Uploader::ContentTypeFor(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return "text/plain";
    // The extension keeps its dot and is lower-cased, so "photo.JPG" gives ".jpg". For "a.tar.gz"
    // only ".gz" is examined, which gives text/plain.
    const std::string extension = plat::text::LowerAscii(fileName.substr(dot));
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    // The picture host takes PNG files under the GIF label.
    if (extension == ".gif" || extension == ".png") return "image/gif";
    return "text/plain";
}

std::string Uploader::Delimiter() const { return "--" + m_boundary + "\r\n"; }

std::string Uploader::FormFieldsText() const {
    std::string text;
    for (const auto& field : m_fields) {
        // Each field starts with CRLF to end the previous part's data. The last value has no CRLF
        // of its own; the closing text's leading CRLF supplies it.
        text += "\r\n" + Delimiter();
        text += "Content-Disposition: form-data; name=\"" + Ansi(field.first) + "\"\r\n\r\n" +
                Ansi(field.second);
    }
    return text;
}

std::string Uploader::FolderPart() const {
    // With no folder text there is no folder part. Otherwise the part ends with a delimiter, so it
    // must follow one, and FilePartHead can come right after it.
    if (m_folderText.empty()) return std::string();
    return "Content-Disposition: form-data; name=\"folder\"\r\n" + std::string("\r\n") +
           Ansi(m_folderText) + "\r\n" + Delimiter();
}

std::string Uploader::FilePartHead(const std::string& fileName) const {
    // The head ends with the blank line after the headers, so the file's bytes follow immediately.
    return "Content-Disposition: form-data; name=\"" + m_fileFieldName + "\"; filename=\"" + fileName +
           "\"\r\n" + "Content-Type:" + ContentTypeFor(fileName) + "\r\n\r\n";
}
