// Finding and running the archive extractor: a program and an argument vector, never a shell.
#include "platform/archiver.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fs.h"
#include "platform/profile.h"

extern char** environ;

namespace plat::archiver {
namespace {

// Full path of an executable program found on PATH, "" when there is none.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        std::string candidate = folder + "/" + program;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

}  // namespace

std::string FindExtractor(const std::string& configFile) {
    std::string command;
    if (!configFile.empty())
        plat::profile::GetString(configFile, "archiver", "command", "", command, 4096);
    if (!command.empty()) return command;
    return plat::fs::FromNative(FindOnPath("bsdtar"));
}

int Run(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return -1;
    std::vector<std::string> words;
    words.push_back(plat::fs::ToNative(program));
    for (const std::string& argument : arguments) words.push_back(plat::fs::ToNative(argument));
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plat::archiver
