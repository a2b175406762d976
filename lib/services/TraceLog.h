// The library's diagnostic log, switched on by a file "trace.txt" in the current folder at load.
#pragma once

namespace TraceLog {
// printf-style wide format. 1 written; 0 disabled, too long or write failed; -1 file not opened.
int Write(const char16_t* format, ...);
// Re-reads the switch (tests; the library reads it once at load).
void Reinitialise();
}  // namespace TraceLog
