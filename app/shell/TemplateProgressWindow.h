// The small window the seller sees while templates download at start-up: the template's name, a
// bar and the bytes of its archive. The download runs on the UI thread before the main window
// exists, so the window repaints itself from the download's callbacks.
#pragma once
#include <wx/frame.h>

#include <chrono>

#include "update/TemplateProgress.h"

class wxGauge;
class wxStaticText;

class CTemplateProgressWindow : public wxFrame, public ITemplateProgress {
public:
    // Hidden until the first template begins, so a start without downloads shows nothing. The
    // caller destroys it once UpdateTemplates returned.
    CTemplateProgressWindow();

    void OnTemplateBegin(const std::string& name, size_t index, size_t count) override;
    void OnTemplateBytes(const std::string& name, uint64_t received, uint64_t total) override;
    void OnTemplateEnd(const std::string& name, bool arrived) override;

    // What the window shows (tests).
    wxString NameText() const;
    wxString BytesText() const;
    int BarValue() const;  // 0 to kBarRange

    static constexpr int kBarRange = 1000;

private:
    // Paints what changed now; at most every kRepaintInterval unless forced, since transfers report
    // far more often than anyone can read.
    void Repaint(bool force);

    static constexpr std::chrono::milliseconds kRepaintInterval{100};

    wxStaticText* m_pName;
    wxGauge* m_pBar;
    wxStaticText* m_pBytes;
    std::chrono::steady_clock::time_point m_lastRepaint;
};
