// The status log's line format, shared by the window's log box and the command line.
#pragma once
#include <ctime>
#include <string>

// "%y-%m-%d  %H:%M:%S : " in local time, then `line` (the time stamp's bytes are ASCII, so the
// result keeps the line's code page).
std::string TimeStampedLine(const std::string& line, std::time_t when = std::time(nullptr));
