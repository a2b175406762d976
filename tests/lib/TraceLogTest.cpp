// The library's trace log: the switch file, the file name and line format, the message limit,
// appending and concurrent writers.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "TraceCapture.h"
#include "TraceLog.h"

namespace {

using ornavel_test::TraceCapture;

TEST(TraceLogTest, WithoutTheSwitchFileNothingIsWritten) {
    // The capture is made without the switch file, so the log stays off: Write returns 0 and no
    // file appears.
    TraceCapture trace(false);
    EXPECT_EQ(TraceLog::Write(u"Connection fail,err=%d", 12029), 0);
    EXPECT_TRUE(std::filesystem::is_empty(trace.Folder().Path()));
    EXPECT_EQ(TraceLog::FilePath(), "");
}

TEST(TraceLogTest, WritesOneStampedLinePerCall) {
    TraceCapture trace;
    ASSERT_EQ(TraceLog::Write(u"Connection fail,err=%d", 12029), 1);
    ASSERT_EQ(TraceLog::Write(u"HTTP error,statuscode=%d", 404), 1);
    EXPECT_EQ(TraceLog::FilePath(), trace.File().string());

    const std::string bytes = trace.Bytes();
    // One line holds a month.day stamp, the time, the writing thread's kernel id in "(tid=...)"
    // and the message, ended by CR LF.
    const std::regex line(R"((\d{1,2})\.(\d{1,2}) \d\d:\d\d:\d\d--\(tid=(\d+)\)([^\r\n]*)\r\n)");
    const std::string tid = std::to_string(syscall(SYS_gettid));
    const char* messages[] = {"Connection fail,err=12029", "HTTP error,statuscode=404"};
    auto it = std::sregex_iterator(bytes.begin(), bytes.end(), line);
    size_t count = 0;
    size_t covered = 0;
    for (; it != std::sregex_iterator(); ++it, ++count) {
        ASSERT_LT(count, std::size(messages));
        EXPECT_EQ((*it)[3].str(), tid);
        EXPECT_EQ((*it)[4].str(), messages[count]);
        covered += it->length();
    }
    EXPECT_EQ(count, 2u);
    // covered equal to the file size shows that the two matched lines are all the file holds.
    EXPECT_EQ(covered, bytes.size()) << bytes;
    // The file is named after the day in the line stamps.
    EXPECT_EQ(trace.File().filename().string(),
              "Trace" + std::sregex_iterator(bytes.begin(), bytes.end(), line)->str(1) + "-" +
                  std::sregex_iterator(bytes.begin(), bytes.end(), line)->str(2) + ".log");
}

TEST(TraceLogTest, MessagesOverTheLimitAreDropped) {
    TraceCapture trace;
    // Exactly kMaxMessageLength characters are accepted. One more and Write returns 0 and writes
    // nothing.
    const std::u16string longest(TraceLog::kMaxMessageLength, u'a');
    const std::u16string tooLong(TraceLog::kMaxMessageLength + 1, u'b');
    EXPECT_EQ(TraceLog::Write(u"%s", tooLong.c_str()), 0);
    EXPECT_EQ(TraceLog::Write(u"%s", longest.c_str()), 1);
    EXPECT_EQ(TraceLog::Write(u"%s", tooLong.c_str()), 0);

    const auto lines = trace.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Line and CR LF share the 511 characters of one line buffer: the line is cut to fit.
    EXPECT_EQ(lines[0].size() + 2, 511u);
    EXPECT_EQ(trace.Bytes().size(), 511u);
    EXPECT_EQ(lines[0].find('b'), std::string::npos);
    // Everything after the prefix is the run of 'a' cut short, with no trace of the dropped 'b'
    // calls.
    EXPECT_EQ(lines[0].substr(lines[0].find(')') + 1), std::string(lines[0].size() -
                                                                    lines[0].find(')') - 1, 'a'));
}

TEST(TraceLogTest, FormatsTheConversionsTheLibraryUses) {
    TraceCapture trace;
    EXPECT_EQ(TraceLog::Write(u"%s|%ls|%hs|%5d|%-4d|%05d|%x|%X|%u|%%|%c|%ld", u"\u5E97\u94FA", u"ab",
                              "narrow", 42, 7, -42, 255, 255, 3000000000u, int(u'Z'), -5L),
              1);
    // An unknown conversion fails the whole call and writes no line, while a null wide text prints
    // as "(null)".
    EXPECT_EQ(TraceLog::Write(u"unknown %q conversion", 1), 0);
    EXPECT_EQ(TraceLog::Write(u"null text %s", static_cast<const char16_t*>(nullptr)), 1);

    // Wide text is stored in the ANSI code page (GBK).
    EXPECT_EQ(trace.Messages(),
              (std::vector<std::string>{
                  "\xB5\xEA\xC6\xCC|ab|narrow|   42|7   |-0042|ff|FF|3000000000|%|Z|-5",
                  "null text (null)"}));
}

TEST(TraceLogTest, AppendsToTheFileOfTheDay) {
    TraceCapture trace;
    // Another process wrote earlier the same day.
    ornavel_test::WriteFileBytes(trace.File(), "earlier line\r\n");
    ASSERT_EQ(TraceLog::Write(u"later line"), 1);
    ASSERT_EQ(TraceLog::Write(u"last line"), 1);
    EXPECT_EQ(trace.Messages(),
              (std::vector<std::string>{"earlier line", "later line", "last line"}));
}

TEST(TraceLogTest, UnwritableFolderReportsMinusOne) {
    ScratchFolder current;
    // A log folder that cannot be written makes Write return -1. No TraceCapture is used here, so
    // the switch is turned off by hand afterwards.
    ornavel_test::ReinitialiseTraceLog(true, (current / "no such folder").string());
    EXPECT_EQ(TraceLog::Write(u"lost"), -1);
    EXPECT_EQ(TraceLog::FilePath(), "");
    ornavel_test::ReinitialiseTraceLog(false, std::string());
}

TEST(TraceLogTest, LinesOfConcurrentWritersStayWhole) {
    TraceCapture trace;
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                TraceLog::Write(u"writer %d line %d of a line long enough to be torn", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();

    const auto messages = trace.Messages();
    // 4 threads times 50 lines makes 200 lines. Each one matching the full message shows that no
    // two writes were mixed inside a line.
    ASSERT_EQ(messages.size(), size_t(kThreads * kLines));
    const std::regex whole(R"(writer \d line \d+ of a line long enough to be torn)");
    for (const std::string& message : messages)
        EXPECT_TRUE(std::regex_match(message, whole)) << message;
}

}  // namespace
