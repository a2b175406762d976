// Runs the archive extractor.
#pragma once
#include <string>
#include <vector>

namespace plat::archiver {

// The extractor command: section "archiver", key "command" of the configuration file, else bsdtar
// found on PATH; empty when there is none.
std::string FindExtractor(const std::string& configFile);
// Runs program with the argument vector (never through a shell) and waits. Returns the exit code,
// or -1 when the program could not be started or did not exit normally.
int Run(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace plat::archiver
