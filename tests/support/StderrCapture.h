// Catches what the process writes to standard error (message boxes of unattended runs write one
// line there) while the object lives.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

class StderrCapture {
public:
    StderrCapture() {
        fflush(stderr);
        char pattern[] = "/tmp/ornavel-stderr-XXXXXX";
        m_file = mkstemp(pattern);
        if (m_file < 0) return;
        unlink(pattern);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file, STDERR_FILENO);
    }
    ~StderrCapture() { Stop(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores standard error and returns everything written since construction.
    std::string Stop() {
        if (m_saved >= 0) {
            fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
            lseek(m_file, 0, SEEK_SET);
            char buffer[4096];
            ssize_t count;
            while ((count = read(m_file, buffer, sizeof buffer)) > 0) m_text.append(buffer, size_t(count));
            close(m_file);
            m_file = -1;
        }
        return m_text;
    }

private:
    int m_file = -1;
    int m_saved = -1;
    std::string m_text;
};
