// Desktop integration on POSIX: the user's browser or xdg-open, well-known folders, moving folders.
#include "platform/shell.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/net.h"

// Declared here and passed to posix_spawnp, so the started opener inherits this process's whole
// environment.
extern char** environ;

namespace plat::shell {
namespace {

// Unset and set-but-empty both come back as "", so callers treat the two alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The opener command: the first entry of $BROWSER (a ':'-separated list by convention), split into
// words, with "%s" standing for the target; else xdg-open.
std::vector<std::string> OpenerCommand(const std::string& target) {
    std::string browser = Environment("BROWSER");
    // Keeps only the text before the first ':'; with no ':' find gives npos and the whole value
    // stays. Example: "firefox:chromium" becomes "firefox".
    browser = browser.substr(0, browser.find(':'));
    std::vector<std::string> words;
    std::istringstream split(browser);
    // Splits on whitespace only, with no quoting, so a program path containing spaces becomes
    // several words.
    for (std::string word; split >> word;) words.push_back(word);
    if (words.empty()) words.push_back("xdg-open");
    bool placed = false;
    for (std::string& word : words) {
        if (word == "%s") {
            word = target;
            placed = true;
        }
    }
    // Only a word that is exactly "%s" is replaced, and each such word gets the target. Example:
    // "lynx %s" gives {"lynx", target}; "firefox --new-window" gives {"firefox", "--new-window",
    // target}.
    if (!placed) words.push_back(target);
    return words;
}

// Starts the program without waiting; a helper thread reaps it so no zombie stays behind.
bool SpawnDetached(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    // posix_spawnp takes non-const char pointers; they point into `words`, which outlives the
    // call.
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // A non-zero result means nothing was started, so no reaper thread is made.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The child id is captured by value and the thread detached, so Open returns at once; waitpid
    // is retried only after EINTR.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// $HOME wins even where it differs from the password database; the result is "" when neither
// source gives a folder.
std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid())) return entry->pw_dir ? entry->pw_dir : "";
    return std::string();
}

// Declared ahead because MergeFolder and MoveEntry call each other.
bool MoveEntry(const std::string& from, const std::string& to);

// Every entry is tried even after a failure; `from` is removed only if all moved, and rmdir fails
// if anything is still in it.
bool MergeFolder(const std::string& from, const std::string& to) {
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(from, entries)) return false;
    bool all = true;
    for (const plat::fs::Entry& entry : entries)
        all &= MoveEntry(plat::fs::Join(from, entry.name), plat::fs::Join(to, entry.name));
    return all && ::rmdir(plat::fs::ToNative(from).c_str()) == 0;
}

// Failures of single entries do not stop the walk, and nothing already copied is undone here.
bool CopyTree(const std::string& from, const std::string& to) {
    if (!plat::fs::IsFolder(from)) return plat::fs::CopyFile(from, to, true);
    if (!plat::fs::CreateFolder(to)) return false;
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(from, entries)) return false;
    bool all = true;
    for (const plat::fs::Entry& entry : entries)
        all &= CopyTree(plat::fs::Join(from, entry.name), plat::fs::Join(to, entry.name));
    return all;
}

// Moves one entry; a folder onto a folder merges, anything else replaces what is there.
bool MoveEntry(const std::string& from, const std::string& to) {
    // Merging keeps entries already in `to` that `from` lacks.
    if (plat::fs::IsFolder(from) && plat::fs::IsFolder(to)) return MergeFolder(from, to);
    // `to` is removed before the rename is tried.
    if (plat::fs::Exists(to) && !plat::fs::RemoveTree(to)) return false;
    // Only a cross-device failure (EXDEV) falls back to copying; any other rename failure returns
    // false.
    if (plat::fs::Rename(from, to)) return true;
    // Another file system: copy, then remove the original.
    return errno == EXDEV && CopyTree(from, to) && plat::fs::RemoveTree(from);
}

}  // namespace

// An empty target is refused; text containing "://" is treated as an address, anything else as a
// local path that must exist, since realpath fails otherwise.
bool Open(const std::string& target) {
    if (target.empty()) return false;
    std::string argument;
    if (target.find("://") != std::string::npos) {
        // Only web addresses are handed on; other schemes could start arbitrary handlers.
        if (plat::net::CheckUrl(target) != plat::net::kOk) return false;
        argument = plat::fs::ToNative(target);
    } else {
        char resolved[PATH_MAX];
        if (!::realpath(plat::fs::ToNative(target).c_str(), resolved)) return false;
        argument = resolved;  // absolute, so it can never be read as an option
    }
    return SpawnDetached(OpenerCommand(argument));
}

// A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules require. Example: "cfg"
// gives $HOME/.config.
std::string ConfigFolder() {
    std::string folder = Environment("XDG_CONFIG_HOME");
    if (folder.empty() || folder[0] != '/') folder = HomeFolder() + "/.config";
    return plat::fs::FromNative(folder);
}

// Only the last extension is cut, and a leading dot is not an extension. Example: "ornavel.bin"
// becomes "ornavel.ini"; ".x" stays ".x.ini".
std::string ConfigFile() {
    std::string name = plat::fs::FileName(ProgramFile());
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    if (name.empty()) name = "ornavel";
    return plat::fs::Join(ConfigFolder(), name + ".ini");
}

std::string TempFolder() {
    std::string folder = Environment("TMPDIR");
    // Trailing slashes are trimmed but a lone "/" is kept. Example: "/var/tmp//" gives "/var/tmp".
    if (folder.empty() || folder[0] != '/') folder = "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return plat::fs::FromNative(folder);
}

std::string ProgramFile() {
    char path[PATH_MAX];
    // readlink writes no terminating NUL, so the returned length bounds the string.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    return plat::fs::FromNative(std::string(path, static_cast<size_t>(length)));
}

std::string ProgramFolder() {
    return plat::fs::FolderOf(ProgramFile());
}

// `from` itself stays, emptied; folders already in `to` are merged, other entries replaced, and
// every entry is tried.
bool MoveFolderContents(const std::string& from, const std::string& to) {
    if (!plat::fs::IsFolder(from) || !plat::fs::CreateFolders(to)) return false;
    std::vector<plat::fs::Entry> entries;
    if (!plat::fs::ListFolder(from, entries)) return false;
    bool all = true;
    for (const plat::fs::Entry& entry : entries)
        all &= MoveEntry(plat::fs::Join(from, entry.name), plat::fs::Join(to, entry.name));
    return all;
}

// Refuses if anything already stands at `to`. After a failed cross-device copy the partial copy is
// removed; `from` is removed only after a full copy.
bool MoveWhole(const std::string& from, const std::string& to) {
    if (plat::fs::KindOf(to) != plat::fs::Kind::Missing) return false;
    if (plat::fs::Rename(from, to)) return true;
    if (errno != EXDEV) return false;
    if (!CopyTree(from, to)) {
        plat::fs::RemoveTree(to);
        return false;
    }
    return plat::fs::RemoveTree(from);
}

}  // namespace plat::shell
