// Runs the archive extractor.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plat::archiver {

// The extractor command: section "archiver", key "command" of the configuration file, else bsdtar
// found on PATH; empty when there is none.
std::string FindExtractor(const std::string& configFile);
// Runs program with the argument vector (never through a shell) and waits. The program reads
// nothing (its input is empty) and runs in a UTF-8 locale, so the names it writes to disk or
// prints are UTF-8 as the file system's are. With `output`, what it writes to standard output is
// collected there (as written, UTF-8). Returns the exit code, or -1 when the program could not be
// started, did not exit normally or wrote more than kMaxOutputBytes.
int Run(const std::string& program, const std::vector<std::string>& arguments,
        std::string* output = nullptr);
constexpr size_t kMaxOutputBytes = 16u * 1024u * 1024u;

// Options that make the extractor read names that an archive stores without naming their
// encoding (zip archives made on a Chinese desktop) in the ANSI code page; none for an extractor
// that has no such option. They go before the other arguments.
std::vector<std::string> NameEncodingOptions(const std::string& program);

}  // namespace plat::archiver
