/*
 * Collects the command line's log and turns a run's outcome into the JSON report. Log lines are
 * kept unstamped in memory for the report and written time-stamped to the chosen stream. Both
 * happen under one lock, because the publish worker and the main thread both log.
 */
#include "cli/PublishReport.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "shell/LogText.h"

// Conversion happens before the lock is taken; each line is flushed at once, so the stream stays
// current while the publish runs.
void CommandLineLog::AddLog(const std::string& ansiLine) {
    const std::string line = plat::text::AnsiToUtf8(ansiLine);
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.push_back(line);
    const std::string stamped = plat::text::AnsiToUtf8(StampedLogLine(std::time(nullptr), ansiLine)) + "\n";
    std::fwrite(stamped.data(), 1, stamped.size(), m_stream);
    std::fflush(m_stream);
}

std::vector<std::string> CommandLineLog::Lines() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
}

std::string PublishOutcomeJson(const PublishOutcome& outcome) {
    nlohmann::ordered_json messages = nlohmann::ordered_json::array();
    for (const ShownMessage& message : outcome.messages)
        messages.push_back({{"caption", message.caption}, {"text", message.text}});
    nlohmann::ordered_json report = {
        {"result", outcome.result},
        {"published", outcome.published},
        {"areas", outcome.areas},
        {"log", outcome.log},
        {"messages", messages},
        {"shopFront", outcome.shopFront ? nlohmann::ordered_json(*outcome.shopFront) : nullptr},
    };
    // The checks key appears only when the template check ran; the other keys are always present,
    // with shopFront null when no address arrived.
    if (outcome.checks) {
        nlohmann::ordered_json checks = nlohmann::ordered_json::array();
        for (const CheckFinding& finding : *outcome.checks)
            checks.push_back({{"level", finding.level == CheckFinding::Level::Error ? "error" : "warning"},
                              {"file", plat::text::AnsiToUtf8(finding.file)},
                              {"text", plat::text::AnsiToUtf8(finding.text)}});
        report["checks"] = checks;
    }
    // Bytes that are not UTF-8 (a package's odd name in a line) are replaced, never a throw.
    return report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
