// INI files read and written as the Windows private-profile functions do: the first section of a
// name counts, names compare case-insensitively, values are trimmed and lose one pair of quotes,
// writes keep every other line of the file as it was.
#include "platform/profile.h"

#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/fs.h"

namespace plat::profile {
namespace {

// Writes of this process happen one at a time; readers see either the old or the new file because
// a write replaces the file in one rename.
std::mutex g_writeLock;

const char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

struct IniFile {
    bool exists = false;
    bool crlf = false;
    bool byteOrderMark = false;
    std::vector<std::string> lines;
};

IniFile Load(const std::string& file) {
    IniFile ini;
    std::string bytes;
    if (!plat::fs::ReadFile(file, bytes)) return ini;
    ini.exists = true;
    if (bytes.compare(0, 3, kByteOrderMark) == 0) {
        ini.byteOrderMark = true;
        bytes.erase(0, 3);
    }
    ini.crlf = bytes.find("\r\n") != std::string::npos;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.lines.push_back(line);
        start = end + 1;
    }
    return ini;
}

// True when the line is a section header; `name` receives the section name.
bool SectionOf(const std::string& line, std::string& name) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] != '[') return false;
    size_t close = trimmed.find(']');
    name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// True when the line is "key=value" (comments start with ';').
bool KeyOf(const std::string& line, std::string& key, std::string& value) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') return false;
    size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return false;
    key = Trim(trimmed.substr(0, equals));
    value = Trim(trimmed.substr(equals + 1));
    return true;
}

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Line range [first, end) of the first section of that name, after its header line.
bool FindSection(const IniFile& ini, const std::string& section, size_t& first, size_t& end) {
    std::string name;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        if (!SectionOf(ini.lines[i], name) || !SameName(name, section)) continue;
        first = i + 1;
        end = first;
        while (end < ini.lines.size() && !SectionOf(ini.lines[end], name)) ++end;
        return true;
    }
    return false;
}

bool FindKey(const IniFile& ini, size_t first, size_t end, const std::string& key, size_t& line,
             std::string& storedKey, std::string& value) {
    for (size_t i = first; i < end; ++i) {
        if (KeyOf(ini.lines[i], storedKey, value) && SameName(storedKey, key)) {
            line = i;
            return true;
        }
    }
    return false;
}

bool Save(const std::string& file, const IniFile& ini) {
    std::string eol = ini.crlf ? "\r\n" : "\n";
    std::string bytes = ini.byteOrderMark ? kByteOrderMark : "";
    for (const std::string& line : ini.lines) bytes += line + eol;
    std::string folder = plat::fs::FolderOf(file);
    if (!folder.empty() && !plat::fs::IsFolder(folder) && !plat::fs::CreateFolders(folder))
        return false;
    static std::atomic<unsigned> counter{0};
    std::string temporary =
        file + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (!plat::fs::WriteFile(temporary, bytes)) {
        plat::fs::RemoveFile(temporary);
        return false;
    }
    if (!plat::fs::Rename(temporary, file)) {
        plat::fs::RemoveFile(temporary);
        return false;
    }
    return true;
}

}  // namespace

size_t GetString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& def, std::string& value, size_t capacity) {
    std::string found = def;
    IniFile ini = Load(file);
    size_t first = 0, end = 0, line = 0;
    std::string storedKey, stored;
    if (ini.exists && FindSection(ini, section, first, end) &&
        FindKey(ini, first, end, key, line, storedKey, stored))
        found = Unquote(stored);
    if (capacity == 0) {
        value.clear();
        return 0;
    }
    if (found.size() > capacity - 1) found.resize(capacity - 1);
    value = found;
    return value.size();
}

int GetInt(const std::string& file, const std::string& section, const std::string& key, int def) {
    std::string text;
    GetString(file, section, key, std::string(), text, 64);
    const char* start = text.c_str();
    char* stop = nullptr;
    long number = std::strtol(start, &stop, 10);
    if (stop == start) return def;
    return static_cast<int>(number);
}

bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value) {
    if (file.empty()) return false;
    std::lock_guard<std::mutex> lock(g_writeLock);
    IniFile ini = Load(file);
    if (!ini.exists && plat::fs::Exists(file)) return false;  // there but unreadable
    size_t first = 0, end = 0, line = 0;
    std::string storedKey, stored;
    if (!FindSection(ini, section, first, end)) {
        ini.lines.push_back("[" + section + "]");
        ini.lines.push_back(key + "=" + value);
    } else if (FindKey(ini, first, end, key, line, storedKey, stored)) {
        ini.lines[line] = storedKey + "=" + value;
    } else {
        // New keys go after the section's last entry, before the blank lines that end it.
        size_t insertAt = end;
        while (insertAt > first && Trim(ini.lines[insertAt - 1]).empty()) --insertAt;
        ini.lines.insert(ini.lines.begin() + static_cast<long>(insertAt), key + "=" + value);
    }
    return Save(file, ini);
}

}  // namespace plat::profile
