// Finding and running the archive extractor: a program and an argument vector, never a shell.
#include "platform/archiver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/text.h"

// Finds the archive extractor and runs it as a child process from a program path and argument
// vector, with a UTF-8 locale, optionally capturing its standard output. FindExtractor prefers the
// "command" key of section "archiver" in a configuration file, else looks for bsdtar on PATH. Run
// converts program and arguments to native form, spawns with stdin from /dev/null, reads the
// output pipe to its end and then waits for the exit code. NameEncodingOptions tells bsdtar which
// code page zip entry names use.
extern char** environ;

namespace plat::archiver {
namespace {

// Full path of an executable program found on PATH, "" when there is none.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to a fixed list of system folders.
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The `<=` lets a trailing colon yield a last, empty folder, which becomes "."; for "/bin:"
    // the loop tries "/bin", then ".", and ends when start passes the size.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        std::string candidate = folder + "/" + program;
        struct stat info;
        // Only a regular file with execute permission counts, so a folder named like the program
        // is skipped.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

// This process's environment with the locale set to UTF-8 (LC_ALL outranks every other setting).
std::vector<std::string> Utf8Environment() {
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0) variables.push_back(*entry);
    variables.push_back("LC_ALL=C.UTF-8");
    return variables;
}

// The pointers point into the strings' own buffers and end with a null, as argv and envp need;
// they stay valid only while `words` lives unchanged.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// Reads the pipe to its end; past the limit the bytes are read and dropped, so the program never
// blocks on a full pipe. False when there was more than the limit.
bool Collect(int fd, std::string& output) {
    char block[65536];
    bool whole = true;
    for (;;) {
        ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return whole;
        // Once the limit is passed `whole` stays false and later blocks are dropped, but reading
        // goes on until end of file.
        if (output.size() + static_cast<size_t>(count) > kMaxOutputBytes) whole = false;
        if (whole) output.append(block, static_cast<size_t>(count));
    }
}

int WaitFor(pid_t child) {
    int status = 0;
    // A wait interrupted by a signal is retried.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string FindExtractor(const std::string& configFile) {
    std::string command;
    if (!configFile.empty())
        plat::profile::GetString(configFile, "archiver", "command", "", command, 4096);
    if (!command.empty()) return command;
    return plat::fs::FromNative(FindOnPath("bsdtar"));
}

int Run(const std::string& program, const std::vector<std::string>& arguments, std::string* output) {
    if (program.empty()) return -1;
    std::vector<std::string> words{plat::fs::ToNative(program)};
    for (const std::string& argument : arguments) words.push_back(plat::fs::ToNative(argument));
    std::vector<std::string> variables = Utf8Environment();
    std::vector<char*> argv = Pointers(words), envp = Pointers(variables);

    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the child except the write end duplicated onto its
    // stdout.
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdin from /dev/null gives any prompt of the extractor end of input at once.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t child = 0;
    const bool started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    bool whole = true;
    if (output) {
        ::close(pipeFds[1]);
        output->clear();
        if (started) whole = Collect(pipeFds[0], *output);
        ::close(pipeFds[0]);
    }
    if (!started) return -1;
    const int exitCode = WaitFor(child);
    // Output cut at the limit reports -1 even when the program exited with 0.
    return whole ? exitCode : -1;
}

std::vector<std::string> NameEncodingOptions(const std::string& program) {
    const std::string name = plat::fs::FileName(program);
    // Programs other than bsdtar get no extra options.
    if (name != "bsdtar") return {};
    return {"--options", "zip:hdrcharset=" + plat::text::AnsiCodePage()};
}

}  // namespace plat::archiver
