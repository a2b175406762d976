// What the seller sees while templates download at start-up: the template's name and the bytes of
// its archive. The progress window (with a display) and the lines on standard error (without one)
// implement it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ITemplateProgress {
public:
    // Note: every call comes from the thread that runs UpdateTemplates (at start-up, the UI
    // thread, which is blocked otherwise). Names are in the ANSI code page.
    // Template `index` (from 1) of `count` starts to download.
    virtual void OnTemplateBegin(const std::string& name, size_t index, size_t count) = 0;
    // Bytes of its archive received so far, of `total` (0 while the total is unknown).
    virtual void OnTemplateBytes(const std::string& name, uint64_t received, uint64_t total) = 0;
    // The template is done: `arrived` when it is in the template folder whole.
    virtual void OnTemplateEnd(const std::string& name, bool arrived) = 0;

protected:
    ~ITemplateProgress() = default;
};

// "1.5 MB / 3.0 MB", or "1.5 MB" while the total is unknown (B, KB and MB of 1024).
std::string DescribeBytes(uint64_t received, uint64_t total);
