// Switches the library's trace log on for one test, into a temporary folder, and reads it back.
#pragma once
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "GzipTool.h"
#include "TraceLog.h"

namespace ornavel_test {

// The switch file is looked for in the current folder: it is created in a temporary folder that
// is current only while the log re-reads the switch.
inline void ReinitialiseTraceLog(bool switchedOn, const std::string& logFolder) {
    ScratchFolder current;
    if (switchedOn)
        WriteFileBytes(current / "trace.txt", "");
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(current.Path().c_str()) != 0)
        return;
    TraceLog::Reinitialise(logFolder);
    if (chdir(previous) != 0)
        return;
}

// Name of the log file for today, as the log names it at its first line.
inline std::string TodaysTraceFileName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return "Trace" + std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday) +
           ".log";
}

class TraceCapture {
public:
    explicit TraceCapture(bool switchedOn = true) {
        ReinitialiseTraceLog(switchedOn, m_folder.Path());
    }
    ~TraceCapture() { ReinitialiseTraceLog(false, std::string()); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const ScratchFolder& Folder() const { return m_folder; }
    std::filesystem::path File() const { return m_folder / TodaysTraceFileName(); }
    std::string Bytes() const { return ReadFileBytes(File()); }

    // Lines without CR LF.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string bytes = Bytes();
        for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
        return lines;
    }

    // Message parts of the lines (the text after the time and thread prefix).
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const std::string& line : Lines()) {
            const size_t prefixEnd = line.find(")");
            messages.push_back(prefixEnd == std::string::npos ? line : line.substr(prefixEnd + 1));
        }
        return messages;
    }

private:
    ScratchFolder m_folder;
};

}  // namespace ornavel_test
