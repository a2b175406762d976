// Template download progress without a display: a few lines on standard error per template, and
// byte counts as the seller reads them.
#include <gtest/gtest.h>

#include <string>

#include "StderrCapture.h"
#include "update/StderrProgress.h"

namespace {

TEST(DescribeBytes, UnitsOf1024AndTheTotalWhenKnown) {
    const struct {
        uint64_t received, total;
        const char* text;
    } cases[] = {
        {0, 0, "0 B"},
        {1023, 0, "1023 B"},
        {1536, 0, "1.5 KB"},
        {512 * 1024, 2 * 1024 * 1024, "512.0 KB / 2.0 MB"},
        {3 * 1024 * 1024 + 300 * 1024, 3 * 1024 * 1024 + 300 * 1024, "3.3 MB / 3.3 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeBytes(c.received, c.total), c.text);
}

// Transfers report their bytes many times a second; the lines come at every tenth of the archive
// (every megabyte while its size is unknown), not at every report.
TEST(StderrProgress, ALineAtBeginEndAndEveryTenth) {
    CStderrProgress progress;
    StderrCapture capture;
    progress.OnTemplateBegin("模板甲", 1, 2);  // GBK: the line is UTF-8
    for (uint64_t received = 0; received <= 2048; received += 64) progress.OnTemplateBytes("模板甲", received, 2048);
    progress.OnTemplateEnd("模板甲", true);
    progress.OnTemplateBegin("B", 2, 2);
    for (uint64_t received = 0; received <= 2621440; received += 65536) progress.OnTemplateBytes("B", received, 0);
    progress.OnTemplateEnd("B", false);
    const std::string prefix = "template update: \xE6\xA8\xA1\xE6\x9D\xBF\xE7\x94\xB2: ";
    std::string expected = prefix + "downloading (1 of 2)\n";
    for (const char* bytes : {"256 B", "448 B", "640 B", "832 B", "1.0 KB", "1.2 KB", "1.4 KB", "1.6 KB", "1.8 KB", "2.0 KB"})
        expected += prefix + bytes + " / 2.0 KB\n";
    expected += prefix + "in place\n";
    expected += "template update: B: downloading (2 of 2)\n";
    expected += "template update: B: 1.0 MB\ntemplate update: B: 2.0 MB\n";
    expected += "template update: B: not updated\n";
    EXPECT_EQ(capture.Stop(), expected);
}

}  // namespace
