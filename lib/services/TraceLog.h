// The library's diagnostic log: one line per network failure, switched on by a file "trace.txt"
// in the current folder when the library is loaded. Any thread may write.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <string>

namespace TraceLog {

// Longest message that is logged; a longer one is dropped.
constexpr size_t kMaxMessageLength = 511;

// printf-style wide format (see WideFormat.h for the conversions). Returns 1 when the line was
// written; 0 when logging is off, the message is too long or cannot be formatted, or the write
// failed; -1 when the log file cannot be opened.
int Write(const char16_t* format, ...);

// Re-reads the switch and forgets the open log file (tests; the library reads it once at load).
// `logFolder` (ANSI path) replaces the folder of the program file when not empty.
void Reinitialise(const std::string& logFolder = std::string());

// Path of the open log file (ANSI), empty before the first line.
std::string FilePath();

}  // namespace TraceLog
