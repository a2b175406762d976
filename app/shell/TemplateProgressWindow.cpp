/*
 * Shows the progress of the template download in a small frame that stays hidden until
 * OnTemplateBegin first shows it. Each begin resets the bar and the byte count, byte reports move
 * the bar by the received share, and each end fills the bar when the archive arrived. All three
 * end in Repaint, which paints and then yields to UI events, because the download holds the UI
 * thread.
 */
#include "shell/TemplateProgressWindow.h"

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "shell/UiText.h"

CTemplateProgressWindow::CTemplateProgressWindow()
    : wxFrame(nullptr, wxID_ANY, UiText("模板更新"), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxFRAME_NO_TASKBAR) {
    wxPanel* panel = new wxPanel(this);
    m_pName = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(360, -1),
                               wxST_ELLIPSIZE_END);
    m_pBar = new wxGauge(panel, wxID_ANY, kBarRange, wxDefaultPosition, wxSize(360, -1));
    // A fixed width: the count changes its length many times a second and must not move about.
    m_pBytes = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(360, -1),
                                wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pName, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    column->Add(m_pBar, 0, wxEXPAND | wxALL, 12);
    column->Add(m_pBytes, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    panel->SetSizer(column);
    wxBoxSizer* frame = new wxBoxSizer(wxVERTICAL);
    frame->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(frame);
    Centre();
}

void CTemplateProgressWindow::OnTemplateBegin(const std::string& name, size_t index, size_t count) {
    // index and count are written as given, for example "(2/5)".
    m_pName->SetLabel(UiText("正在下载模板 " + name + " (" + std::to_string(index) + "/" + std::to_string(count) + ")"));
    m_pBar->SetValue(0);
    m_pBytes->SetLabel(wxEmptyString);
    if (!IsShown()) Show();
    Raise();
    // Forced, so the new name shows even within the throttle interval.
    Repaint(true);
}

void CTemplateProgressWindow::OnTemplateBytes(const std::string&, uint64_t received, uint64_t total) {
    // Received is capped at total, then scaled to the bar's range: 250 of 1000 bytes gives 250,
    // and 1500 of 1000 gives the full 1000. An unknown total (0) makes the bar pulse instead.
    if (total > 0)
        m_pBar->SetValue(static_cast<int>(std::min<uint64_t>(received, total) * kBarRange / total));
    else
        m_pBar->Pulse();
    m_pBytes->SetLabel(UiText(DescribeBytes(received, total)));
    Repaint(false);
}

void CTemplateProgressWindow::OnTemplateEnd(const std::string&, bool arrived) {
    if (arrived) m_pBar->SetValue(kBarRange);
    Repaint(true);
}

wxString CTemplateProgressWindow::NameText() const {
    return m_pName->GetLabel();
}

wxString CTemplateProgressWindow::BytesText() const {
    return m_pBytes->GetLabel();
}

int CTemplateProgressWindow::BarValue() const {
    return m_pBar->GetValue();
}

void CTemplateProgressWindow::Repaint(bool force) {
    const auto now = std::chrono::steady_clock::now();
    // Unforced calls within 100 ms of the last paint do nothing.
    if (!force && now - m_lastRepaint < kRepaintInterval) return;
    m_lastRepaint = now;
    Update();
    // Only painting and the like: a click cannot start anything while the update runs.
    wxTheApp->SafeYieldFor(this, wxEVT_CATEGORY_UI);
}
