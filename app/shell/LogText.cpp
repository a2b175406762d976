/*
 * Builds one log line: the local time through strftime, then the text.
 */
#include "shell/LogText.h"

std::string StampedLogLine(std::time_t when, const std::string& text) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[64];
    const size_t length = std::strftime(stamp, sizeof stamp, "%y-%m-%d  %H:%M:%S : ", &local);
    return std::string(stamp, length) + text;
}
