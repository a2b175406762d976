// What a command-line publish reports: the log as it goes (time-stamped lines) and, with --json,
// one JSON object at the end.
#pragma once
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "check/TemplateCheck.h"
#include "publisher/LogSink.h"

struct ShownMessage {
    std::string caption;  // UTF-8
    std::string text;     // UTF-8
};

struct PublishOutcome {
    int result = 0;
    bool published = false;
    std::vector<std::string> areas;
    std::vector<std::string> log;  // UTF-8, without time stamps, final line included
    std::vector<ShownMessage> messages;
    std::optional<std::string> shopFront;  // UTF-8
    std::optional<std::vector<CheckFinding>> checks;  // with --check
};

// Log lines from any thread: printed time-stamped to `stream` as the window shows them, and kept
// (without stamps) for the report.
class CommandLineLog : public ILogSink {
public:
    explicit CommandLineLog(std::FILE* stream) : m_stream(stream) {}
    void AddLog(const std::string& ansiLine) override;
    std::vector<std::string> Lines() const;

private:
    std::FILE* m_stream;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// The JSON object of --json, UTF-8, one line.
std::string PublishOutcomeJson(const PublishOutcome& outcome);
