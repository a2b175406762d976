// Files and folders. Callers speak the ANSI code page; the file system speaks UTF-8. Every path is
// converted here, in both directions, as the Windows A-functions convert.
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/text.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;

stdfs::path NativePath(const std::string& ansiPath) {
    return stdfs::path(ToNative(ansiPath));
}

bool StatPath(const std::string& ansiPath, struct stat& info) {
    return ::stat(ToNative(ansiPath).c_str(), &info) == 0;
}

// NTFS lists a folder in the order of its names' UTF-16 code units, each upper-cased; names are
// compared that way here, not by their code-page bytes (GBK orders Chinese characters otherwise).
std::u16string ListingKey(const std::string& nativeName) {
    // Upper-casing each UTF-16 unit makes names that differ only in case share a key.
    std::u16string key = plat::text::Utf8ToUtf16(nativeName);
    for (char16_t& unit : key) unit = plat::text::UpperUnit(unit);
    return key;
}

struct ListedEntry {
    std::u16string key;
    std::string nativeName;
    Entry entry;
};

// Names equal but for case keep a fixed order.
bool ListedBefore(const ListedEntry& a, const ListedEntry& b) {
    // When keys are equal the native UTF-8 bytes break the tie, so "B" (0x42) comes before "b"
    // (0x62) on every run.
    if (a.key != b.key) return a.key < b.key;
    return a.nativeName < b.nativeName;
}

// Owner-write decides read-only; a writable non-folder also gets the archive bit, and a folder
// never does. A leading dot, as in ".config", marks the entry hidden.
unsigned AttributesOf(const std::string& name, const struct stat& info) {
    unsigned attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= kAttrDirectory;
    } else if (info.st_mode & S_IWUSR) {
        attributes |= kAttrArchive;
    }
    if (!(info.st_mode & S_IWUSR)) attributes |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.') attributes |= kAttrHidden;
    return attributes ? attributes : kAttrNormal;
}

}  // namespace

std::string ToNative(const std::string& ansiPath) {
    return plat::text::AnsiToUtf8(ansiPath);
}

std::string FromNative(const std::string& nativePath) {
    return plat::text::Utf8ToAnsi(nativePath);
}

bool ListFolder(const std::string& folder, std::vector<Entry>& entries) {
    entries.clear();
    std::vector<ListedEntry> listed;
    std::string native = ToNative(folder);
    // An empty folder path lists the current directory.
    DIR* dir = ::opendir(native.empty() ? "." : native.c_str());
    if (!dir) return false;
    while (struct dirent* item = ::readdir(dir)) {
        std::string nativeName = item->d_name;
        if (nativeName == "." || nativeName == "..") continue;
        struct stat info;
        std::string full = native + "/" + nativeName;
        // stat follows links; a dangling link fails it, and lstat then describes the link itself,
        // so broken links still appear as non-folders. Entries that vanish between readdir and
        // stat are skipped.
        if (::stat(full.c_str(), &info) != 0 && ::lstat(full.c_str(), &info) != 0) continue;
        Entry entry;
        // Utf8ToAnsi reports whether the name fits the code page; when it does not, the name comes
        // from FromNative instead, and nameFitsCodePage stays false so callers can tell.
        entry.nameFitsCodePage = plat::text::Utf8ToAnsi(nativeName, entry.name);
        if (!entry.nameFitsCodePage) entry.name = FromNative(nativeName);
        entry.isFolder = S_ISDIR(info.st_mode);
        entry.attributes = AttributesOf(nativeName, info);
        // Folders report size 0 whatever stat says.
        entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(info.st_size);
        entry.modified = info.st_mtime;
        listed.push_back(ListedEntry{ListingKey(nativeName), nativeName, std::move(entry)});
    }
    ::closedir(dir);
    std::sort(listed.begin(), listed.end(), ListedBefore);
    entries.reserve(listed.size());
    for (ListedEntry& item : listed) entries.push_back(std::move(item.entry));
    return true;
}

bool Exists(const std::string& path) {
    struct stat info;
    return StatPath(path, info);
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info;
    return StatPath(path, info) && S_ISREG(info.st_mode);
}

bool CreateFolder(const std::string& path) {
    if (::mkdir(ToNative(path).c_str(), 0777) == 0) return true;
    // An existing folder counts as success, but an existing file of that name does not.
    return errno == EEXIST && IsFolder(path);
}

bool CreateNewFolder(const std::string& path) {
    // Fails when anything already exists at path, so callers can use it to claim a new name.
    return ::mkdir(ToNative(path).c_str(), 0777) == 0;
}

bool CreateFolders(const std::string& path) {
    std::error_code error;
    stdfs::create_directories(NativePath(path), error);
    // The error code is ignored: success means a folder stands at path afterwards, so a tree that
    // already existed also succeeds.
    return IsFolder(path);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(ToNative(path).c_str()) == 0;
}

Kind KindOf(const std::string& path) {
    struct stat info;
    // lstat reports a link as Link, not as what it points to.
    if (::lstat(ToNative(path).c_str(), &info) != 0) return Kind::Missing;
    if (S_ISREG(info.st_mode)) return Kind::File;
    if (S_ISDIR(info.st_mode)) return Kind::Folder;
    if (S_ISLNK(info.st_mode)) return Kind::Link;
    return Kind::Other;
}

bool ReadLink(const std::string& path, std::string& target) {
    target.clear();
    std::error_code error;
    const stdfs::path stored = stdfs::read_symlink(NativePath(path), error);
    if (error) return false;
    // The stored target is converted back to the code page as it is; a relative target stays
    // relative.
    target = FromNative(stored.string());
    return true;
}

bool RemoveTree(const std::string& path) {
    std::error_code error;
    stdfs::remove_all(NativePath(path), error);
    // Success needs both no error and nothing left at path.
    return !error && !Exists(path);
}

// The copy keeps the source's last-write time, as Windows copies do; newer-only copies compare it.
bool CopyFile(const std::string& from, const std::string& to, bool overwrite) {
    std::error_code error;
    stdfs::copy_options options =
        overwrite ? stdfs::copy_options::overwrite_existing : stdfs::copy_options::none;
    stdfs::path source = NativePath(from), target = NativePath(to);
    // Without overwrite an existing target fails the copy. A failure to copy the timestamp below
    // still returns true.
    if (!stdfs::copy_file(source, target, options, error) || error) return false;
    stdfs::file_time_type when = stdfs::last_write_time(source, error);
    if (!error) stdfs::last_write_time(target, when, error);
    return true;
}

bool Rename(const std::string& from, const std::string& to) {
    return ::rename(ToNative(from).c_str(), ToNative(to).c_str()) == 0;
}

int64_t FileSize(const std::string& path) {
    struct stat info;
    // -1 for a missing path and for anything that is not a regular file, folders included.
    if (!StatPath(path, info) || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

std::time_t ModifiedTime(const std::string& path) {
    struct stat info;
    // A missing path gives 0, the same as a file stamped at the epoch.
    return StatPath(path, info) ? info.st_mtime : 0;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    InputFile file(path);
    if (!file.IsOpen()) return false;
    char block[65536];
    for (;;) {
        long got = file.Read(block, sizeof block);
        // A read error returns false with bytes holding what was read so far.
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(block, static_cast<size_t>(got));
    }
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    // O_TRUNC replaces any earlier content; the 0666 mode is reduced by the umask.
    int fd = ::open(ToNative(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(count);
    }
    // close's result counts, since some write errors show up only there.
    return ::close(fd) == 0;
}

// A separator on both sides is kept once: Join("a/", "/b") gives "a/b". An empty side returns the
// other one unchanged.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    bool folderEnds = folder.back() == kSeparator;
    bool nameStarts = name.front() == kSeparator;
    if (folderEnds && nameStarts) return folder + name.substr(1);
    if (folderEnds || nameStarts) return folder + name;
    return folder + kSeparator + name;
}

std::string FileName(const std::string& path) {
    size_t last = path.rfind(kSeparator);
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string FolderOf(const std::string& path) {
    size_t last = path.rfind(kSeparator);
    if (last == std::string::npos) return std::string();
    // "x" gives "", "/x" gives the root alone and "/a/b" gives "/a".
    return last == 0 ? std::string(1, kSeparator) : path.substr(0, last);
}

InputFile::InputFile(const std::string& path)
    : m_fd(::open(ToNative(path).c_str(), O_RDONLY | O_CLOEXEC)) {
    // A failing fstat also closes the descriptor, so m_fd is -1 whenever the file cannot be used.
    struct stat info;
    // A folder opens but cannot be read as a file.
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(m_fd);
        m_fd = -1;
    }
}

InputFile::~InputFile() {
    if (m_fd >= 0) ::close(m_fd);
}

int64_t InputFile::Size() const {
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

// -1 when the file is not open or read fails (errno then holds the cause), 0 at end of file; EINTR
// repeats the read.
long InputFile::Read(char* buffer, size_t capacity) {
    if (m_fd < 0) return -1;
    for (;;) {
        ssize_t count = ::read(m_fd, buffer, capacity);
        if (count < 0 && errno == EINTR) continue;
        return static_cast<long>(count);
    }
}

}  // namespace plat::fs
