/*
 * Writes template progress as prefixed lines on standard error, and prints bytes only when the
 * reached step changes.
 */
#include "update/StderrProgress.h"

#include <cstdio>

#include "platform/text.h"

void CStderrProgress::OnTemplateBegin(const std::string& name, size_t index, size_t count) {
    // Each template's steps start from zero again, so a step-0 report of the new archive prints
    // nothing.
    m_lastStep = 0;
    WriteLine(name, "downloading (" + std::to_string(index) + " of " + std::to_string(count) + ")");
}

void CStderrProgress::OnTemplateBytes(const std::string& name, uint64_t received, uint64_t total) {
    // With a total, the step is the tenth reached: 350 of 1000 bytes gives 3. Without one, it
    // counts whole megabytes: 2.5 MB gives 2.
    const long long step = total > 0 ? static_cast<long long>(received * 10 / total)
                                     : static_cast<long long>(received / (1024 * 1024));
    if (step == m_lastStep) return;
    m_lastStep = step;
    WriteLine(name, DescribeBytes(received, total));
}

void CStderrProgress::OnTemplateEnd(const std::string& name, bool arrived) {
    WriteLine(name, arrived ? "in place" : "not updated");
}

void CStderrProgress::WriteLine(const std::string& name, const std::string& text) {
    // Names arrive in the ANSI code page and are converted to UTF-8 for the terminal.
    const std::string line = "template update: " + plat::text::AnsiToUtf8(name) + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Flushing shows each line at once.
    std::fflush(stderr);
}
