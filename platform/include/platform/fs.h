// Files and folders. Every path given to or returned by this piece is in the ANSI code page and
// uses '/'; names are converted to and from the file system's UTF-8 here.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace plat::fs {

constexpr char kSeparator = '/';

enum Attribute : unsigned {
    kAttrReadOnly = 0x1,
    kAttrHidden = 0x2,     // name starts with '.'
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,   // a regular file that the owner may write
    kAttrNormal = 0x80,
};

struct Entry {
    std::string name;          // ANSI code page
    bool isFolder = false;
    unsigned attributes = 0;
    uint64_t size = 0;
    std::time_t modified = 0;
    bool nameFitsCodePage = true;  // false when the file system's name has characters outside it
};

// Lists a folder (without "." and ".."), sorted by name case-insensitively. False when the folder
// cannot be listed.
bool ListFolder(const std::string& folder, std::vector<Entry>& entries);

bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);
// Creates one folder; true when it exists afterwards.
bool CreateFolder(const std::string& path);
// Creates one folder that was not there before; false when something of that name exists already
// or the folder cannot be made (so a caller knows the folder is its own).
bool CreateNewFolder(const std::string& path);
// Creates a folder and its parents.
bool CreateFolders(const std::string& path);
bool RemoveFile(const std::string& path);
// What is at a path, a symbolic link itself rather than what it points to.
enum class Kind { Missing, File, Folder, Link, Other };
Kind KindOf(const std::string& path);
// What a symbolic link points to, as stored in the link; false when the path is no link.
bool ReadLink(const std::string& path, std::string& target);
bool RemoveTree(const std::string& path);
bool CopyFile(const std::string& from, const std::string& to, bool overwrite);
bool Rename(const std::string& from, const std::string& to);
// Size in bytes, -1 when the file cannot be read.
int64_t FileSize(const std::string& path);
// Last write time, 0 when unknown.
std::time_t ModifiedTime(const std::string& path);
bool ReadFile(const std::string& path, std::string& bytes);
bool WriteFile(const std::string& path, const std::string& bytes);

// Joins with the separator (none doubled).
std::string Join(const std::string& folder, const std::string& name);
// Text after the last separator.
std::string FileName(const std::string& path);
// Text before the last separator ("" when none, "/" for a name right under the root).
std::string FolderOf(const std::string& path);

// The ANSI path converted for the operating system (UTF-8) and back.
std::string ToNative(const std::string& ansiPath);
std::string FromNative(const std::string& nativePath);

// Read-only file handle for streaming.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    bool IsOpen() const { return m_fd >= 0; }
    int64_t Size() const;
    // Bytes read, 0 at the end, -1 on error.
    long Read(char* buffer, size_t capacity);

private:
    int m_fd = -1;
};

}  // namespace plat::fs
