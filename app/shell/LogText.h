// The lines of the main window's log box.
#pragma once
#include <ctime>
#include <string>

// The log box is emptied before a line is added once it holds more lines than this.
constexpr int kMaxLogLines = 1000;

// "%y-%m-%d  %H:%M:%S : " in local time, then the text (ANSI code page), without a line end.
std::string StampedLogLine(std::time_t when, const std::string& text);
