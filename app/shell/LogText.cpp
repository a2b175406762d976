#include "shell/LogText.h"

std::string TimeStampedLine(const std::string& line, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    const size_t length = std::strftime(stamp, sizeof stamp, "%y-%m-%d  %H:%M:%S : ", &local);
    return std::string(stamp, length) + line;
}
