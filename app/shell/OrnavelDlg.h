// The program's main window: choose a template, tick the areas, log in through the library's
// login browser, start a publish on a worker thread, preview the template, read the log.
//
// Everything here runs on the UI thread. The worker's log lines and the re-enabling of Upload come
// through a relay (LogRelay.h); the library's and the publisher's messages through the window's
// message handle.
#pragma once
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "shell/LogRelay.h"
#include "shell/PublishRun.h"

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

enum OrnavelControlId {
    IDC_UPLOAD = 1,
    IDC_EXIT = 2,
    IDC_LOGIN = 3,
    IDC_CHECK_LOGIN = 4,
    IDC_PREVIEW = 5,
    IDC_CHOOSE_TEMPLATE = 118,
    IDC_LOG = 1000,
    IDC_WARNING = 1002,
    IDC_TEMPLATE = 1003,
    IDC_SIGN = 1004,
    IDC_MAIN = 1005,
    IDC_CATEGORY = 1006,
    IDC_LEFT = 1007,
    IDM_ABOUTBOX = 16,
    IDM_DRY_RUN = 17,
    IDM_RESTORE = 18,
    LOGIN_TIMER_ID = 100,
};

class COrnavelDlg : public wxDialog, public IPublishView {
public:
    explicit COrnavelDlg(wxWindow* parent = nullptr);
    // Waits for a publish still going (stopping its transfers first) before anything it uses goes.
    ~COrnavelDlg() override;

    // Appends one time-stamped line (ANSI text); UI thread only.
    void AddLog(const std::string& text) override;
    void EnableUpload() override;

    const std::string& TemplatePath() const { return m_templatePath; }
    plat::messages::Handle MessageHandle() const { return m_messageHandle; }
    bool IsPublishing() const { return m_run.IsRunning(); }

    // The entry at the end of the template list that opens the folder browser.
    static const char* const kChooseOther;

protected:
    // The folder browser; false when the seller cancelled. Tests answer it themselves.
    virtual bool ChooseTemplateFolder(wxString& folder);
    // The folder browser for a backup to restore; false when the seller cancelled.
    virtual bool ChooseBackupFolder(wxString& folder);

    // Handlers, in the order of the event table.
    void OnInitDialog(wxInitDialogEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnSysCommand(wxCommandEvent& event);
    void OnDryRun(wxCommandEvent& event);
    void OnRestore(wxCommandEvent& event);
    void OnCheckLogin(wxCommandEvent& event);
    void OnLogin(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnChooseTemplate(wxCommandEvent& event);
    void OnSelchangeTemplate(wxCommandEvent& event);
    void OnCtlColor(wxPaintEvent& event);
    void OnUpload(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    void CreateControls();
    void ApplyControlColours();
    void FillTemplateList();
    void SelectTemplate();
    // The template check of the chosen template for the ticked areas, its findings in the log;
    // true when it found errors.
    bool CheckChosenTemplate();
    // The template and areas as the window shows them now (the check boxes read into m_b*).
    PublishChoice CurrentChoice();
    void ChooseOtherTemplate();
    void OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    void OnOpenShopPage(uintptr_t wParam);
    void OnCategorizeProgress();
    void EndWindow();

    bool m_bSign = true, m_bMain = true, m_bCategory = true, m_bLeft = false;
    wxComboBox* m_templateCombo = nullptr;
    std::string m_templatePath;
    wxBitmap m_background;
    wxBitmapButton* m_btnLogin = nullptr;
    wxBitmapButton* m_btnUpload = nullptr;
    wxBitmapButton* m_btnExit = nullptr;
    wxBitmapButton* m_btnPreview = nullptr;
    wxButton* m_btnChooseTemplate = nullptr;
    wxTextCtrl* m_log = nullptr;
    wxStaticText* m_warning = nullptr;
    wxCheckBox* m_checkSign = nullptr;
    wxCheckBox* m_checkMain = nullptr;
    wxCheckBox* m_checkCategory = nullptr;
    wxCheckBox* m_checkLeft = nullptr;
    wxTimer m_loginTimer;
    plat::messages::Handle m_messageHandle = nullptr;
    CLogRelay m_relay;
    CPublishRun m_run;  // after the relay: the run ends before the relay goes

    wxDECLARE_EVENT_TABLE();
};
