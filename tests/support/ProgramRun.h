// Runs the program binary as a seller's script would: in a folder, with arguments, standard output
// and standard error kept apart, and the exit status.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchFolder.h"

struct ProgramRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program (`program`, else ORNAVEL_BIN_DIR/ornavel) with `arguments` (UTF-8) in `folder`;
// `environment` is put before the program as `env` arguments ("-u DISPLAY", "NAME=value").
inline ProgramRun RunProgram(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                             const std::string& environment = std::string(), const std::string& program = std::string()) {
    std::string command = "cd " + ShellQuoted(folder.Path()) + " && env " + environment + " " +
                          ShellQuoted(program.empty() ? std::string(ORNAVEL_BIN_DIR) + "/ornavel" : program);
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    command += " >" + ShellQuoted(folder.PathOf("out.txt")) + " 2>" + ShellQuoted(folder.PathOf("err.txt"));
    ProgramRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ScratchFolder::Read(folder.PathOf("out.txt"));
    run.err = ScratchFolder::Read(folder.PathOf("err.txt"));
    return run;
}

// The lines of `text`, without their line ends.
inline std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}
