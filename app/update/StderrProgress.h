// Template download progress as lines on standard error, for a start without a display: one line
// when a template starts, one at every tenth of its archive (every megabyte while the size is
// unknown), one when it ends.
#pragma once
#include "update/TemplateProgress.h"

class CStderrProgress : public ITemplateProgress {
public:
    void OnTemplateBegin(const std::string& name, size_t index, size_t count) override;
    void OnTemplateBytes(const std::string& name, uint64_t received, uint64_t total) override;
    void OnTemplateEnd(const std::string& name, bool arrived) override;

private:
    void WriteLine(const std::string& name, const std::string& text);
    // Which tenth (or megabyte) of the current archive was reported last.
    long long m_lastStep = 0;
};
