/*
 * Formats byte counts for progress text.
 */
#include "update/TemplateProgress.h"

#include <cstdio>

namespace {

std::string ByteCount(uint64_t bytes) {
    char text[32];
    // Below 1024 the exact count is shown; otherwise one decimal, so 1536 gives "1.5 KB" and
    // 3145728 gives "3.0 MB".
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    return text;
}

}  // namespace

std::string DescribeBytes(uint64_t received, uint64_t total) {
    // A total of 0 means unknown, so only the received count is shown.
    if (total == 0) return ByteCount(received);
    return ByteCount(received) + " / " + ByteCount(total);
}
