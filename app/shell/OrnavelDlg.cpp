/*
 * Builds the main window by hand in dialog units and handles its events. The constructor creates
 * the controls, registers a message handle that routes to OnMessage and attaches the relay to it;
 * OnInitDialog then wires the global publisher to the relay and handle, fills the template list
 * and selects a template. Upload, dry run and restore each start the run object and disable
 * Upload; the worker's news comes back as kWakeMessage, and Drain calls AddLog or EnableUpload
 * here. Closing ends the modal loop, and the destructor stops the run before the handle goes.
 */
#include "shell/OrnavelDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>
#include <memory>

#include "backup/BackupStore.h"
#include "backup/PublishBackup.h"
#include "check/TemplateCheck.h"
#include "platform/dialogs.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "shell/AboutDlg.h"
#include "shell/Globals.h"
#include "shell/LogText.h"
#include "shell/Resources.h"
#include "shell/StartupFiles.h"
#include "shell/TemplateChoice.h"
#include "shell/UiText.h"
#include "tessamo.h"

// SelectTemplate tells this entry from a template folder by comparing the selected text with it.
const char* const COrnavelDlg::kChooseOther = "选择其他模板...";

namespace {

// Rectangles in dialog units, as the window was laid out.
struct DialogRect {
    int x, y, width, height;
};

const wxColour kWhiteText(255, 255, 255);
// Used only for the warning label; every other label and check box gets kWhiteText.
const wxColour kWarningText(252, 128, 0);

}  // namespace

wxBEGIN_EVENT_TABLE(COrnavelDlg, wxDialog)
    EVT_INIT_DIALOG(COrnavelDlg::OnInitDialog)
    // GTK windows have no system menu: the about box is in the window's context menu.
    EVT_CONTEXT_MENU(COrnavelDlg::OnContextMenu)
    EVT_MENU(IDM_ABOUTBOX, COrnavelDlg::OnSysCommand)
    EVT_MENU(IDM_DRY_RUN, COrnavelDlg::OnDryRun)
    EVT_MENU(IDM_RESTORE, COrnavelDlg::OnRestore)
    EVT_BUTTON(IDC_CHECK_LOGIN, COrnavelDlg::OnCheckLogin)
    EVT_BUTTON(IDC_LOGIN, COrnavelDlg::OnLogin)
    EVT_BUTTON(IDC_PREVIEW, COrnavelDlg::OnPreview)
    EVT_BUTTON(IDC_CHOOSE_TEMPLATE, COrnavelDlg::OnChooseTemplate)
    EVT_COMBOBOX(IDC_TEMPLATE, COrnavelDlg::OnSelchangeTemplate)
    EVT_PAINT(COrnavelDlg::OnCtlColor)
    EVT_BUTTON(IDC_UPLOAD, COrnavelDlg::OnUpload)
    EVT_TIMER(LOGIN_TIMER_ID, COrnavelDlg::OnTimer)
    EVT_BUTTON(IDC_EXIT, COrnavelDlg::OnExit)
    EVT_CLOSE(COrnavelDlg::OnClose)
wxEND_EVENT_TABLE()

COrnavelDlg::COrnavelDlg(wxWindow* parent)
    : wxDialog(parent, 102, UiText("Ornavel自动装修"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
      m_loginTimer(this, LOGIN_TIMER_ID) {
    // The CJK font first: the dialog units below are measured in it.
    SetFont(wxFont(wxFontInfo(9).FaceName("WenQuanYi Micro Hei")));
    // OnCtlColor paints the whole client area itself, so wx does not erase it first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_background = LoadResourceBitmap(IDB_BACKGROUND);
    SetIcon(LoadMainIcon());
    // 438 by 317 dialog units in the font just set; the controls below use the same units.
    SetClientSize(ConvertDialogToPixels(wxSize(438, 317)));
    CreateControls();
    ApplyControlColours();
    // Messages posted to this handle arrive on the UI thread and go to OnMessage.
    m_messageHandle = plat::messages::Register(
        [this](unsigned message, uintptr_t wParam, intptr_t lParam) { OnMessage(message, wParam, lParam); });
    // From here the relay posts wake-ups to this handle; before Attach its news is dropped.
    m_relay.Attach(m_messageHandle);
    Centre();
}

COrnavelDlg::~COrnavelDlg() {
    m_loginTimer.Stop();
    // Detached before the run is stopped, so the worker's last news, including its EnableUpload,
    // is dropped instead of posted to a handle about to be unregistered.
    m_relay.Detach();
    // Waits for the worker, which uses g_upLoad and the relay, before the publisher's links to
    // them are cleared below.
    m_run.Stop();
    plat::messages::Unregister(m_messageHandle);
    // The global publisher must keep no pointer to this window's relay or handle once the window
    // goes.
    g_upLoad.SetLogSink(nullptr);
    g_upLoad.SetMainWindow(nullptr);
    // Cleared only while it still names this window, so another window's pointer is left alone.
    if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

void COrnavelDlg::CreateControls() {
    // Converts a dialog-unit rectangle to pixels and applies both position and size.
    auto place = [this](wxWindow* control, DialogRect rect) {
        control->SetPosition(ConvertDialogToPixels(wxPoint(rect.x, rect.y)));
        control->SetSize(ConvertDialogToPixels(wxSize(rect.width, rect.height)));
    };
    // The bitmap buttons take their bitmap's size, as the window always showed them.
    auto bitmapButton = [this](int id, ResourceId face, const char* caption, DialogRect rect) {
        const wxBitmap bitmap = LoadResourceBitmap(face);
        // Only the rectangle's corner is converted; the size comes from the bitmap, 80 by 35
        // pixels for the plain fallback bitmaps.
        auto* button = new wxBitmapButton(this, id, bitmap, ConvertDialogToPixels(wxPoint(rect.x, rect.y)),
                                          bitmap.GetSize(), wxBORDER_NONE);
        button->SetToolTip(UiText(caption));
        return button;
    };
    m_btnUpload = bitmapButton(IDC_UPLOAD, IDB_UPLOAD, "上传", {311, 41, 52, 23});
    m_btnUpload->SetBitmapDisabled(LoadResourceBitmap(IDB_UPLOAD_DISABLED));
    // Upload starts disabled; OnTimer enables it after the login, and the relay after each run.
    m_btnUpload->Disable();
    m_btnExit = bitmapButton(IDC_EXIT, IDB_EXIT, "退出", {369, 11, 52, 23});
    m_btnLogin = bitmapButton(IDC_LOGIN, IDB_LOGIN, "登陆淘宝", {311, 11, 52, 23});
    m_btnPreview = bitmapButton(IDC_PREVIEW, IDB_PREVIEW, "预览", {369, 41, 52, 23});
    m_btnChooseTemplate = new wxButton(this, IDC_CHOOSE_TEMPLATE, UiText("选择模板"));
    place(m_btnChooseTemplate, {239, 41, 46, 17});
    // FillTemplateList shows it again when the list holds nothing but kChooseOther.
    m_btnChooseTemplate->Hide();
    m_log = new wxTextCtrl(this, IDC_LOG, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxVSCROLL | wxBORDER_SUNKEN);
    place(m_log, {7, 86, 422, 224});
    m_warning = new wxStaticText(this, IDC_WARNING, UiText("本软件会删除原来的宝贝分类，请谨慎使用"));
    place(m_warning, {26, 11, 212, 20});
    m_templateCombo = new wxComboBox(this, IDC_TEMPLATE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                     nullptr, wxCB_READONLY);
    // The list's height (198 units) is its drop-down; the box keeps its natural height.
    m_templateCombo->SetPosition(ConvertDialogToPixels(wxPoint(71, 43)));
    m_templateCombo->SetSize(ConvertDialogToPixels(wxSize(154, 0)).x, -1);
    auto checkBox = [&](int id, const char* caption, DialogRect rect) {
        auto* box = new wxCheckBox(this, id, UiText(caption));
        place(box, rect);
        return box;
    };
    m_checkSign = checkBox(IDC_SIGN, "店招", {72, 65, 35, 11});
    m_checkMain = checkBox(IDC_MAIN, "主页面", {120, 65, 46, 11});
    m_checkCategory = checkBox(IDC_CATEGORY, "分类", {176, 65, 38, 11});
    m_checkLeft = checkBox(IDC_LEFT, "左侧自定义区", {223, 65, 65, 11});
    place(new wxStaticText(this, wxID_ANY, UiText("装修模板：")), {18, 42, 55, 15});
    place(new wxStaticText(this, wxID_ANY, UiText("装修区域：")), {19, 63, 52, 15});
}

// White text over the picture, the warning in orange. GTK's labels and check boxes draw no
// background of their own, so the picture shows through them.
void COrnavelDlg::ApplyControlColours() {
    // Runs after CreateControls, so it reaches every label and check box, the two unnamed labels
    // included.
    for (wxWindow* child : GetChildren())
        if (wxDynamicCast(child, wxStaticText) || wxDynamicCast(child, wxCheckBox))
            child->SetForegroundColour(kWhiteText);
    // Set after the loop, which also made the warning white, since it is a wxStaticText.
    m_warning->SetForegroundColour(kWarningText);
}

void COrnavelDlg::OnInitDialog(wxInitDialogEvent&) {
    g_pMainDlg = this;
    // The global publisher gets the library, this window's relay as its log sink and the message
    // handle; the destructor clears the last two.
    g_upLoad.SetLibrary(g_taobaoIf);
    g_upLoad.SetLogSink(&m_relay);
    g_upLoad.SetMainWindow(m_messageHandle);
    g_upLoad.Http().SetCookies("");
    AddLog("本软件会替换掉原有分类，请谨慎使用。遇到问题请在本软件的主页留言，我们会尽快答复。");
    AddLog("上传过程中最好不要退出本软件");
    // Sign, main page and categories ticked, the left area not.
    m_bMain = m_bSign = m_bCategory = true;
    m_bLeft = false;
    m_checkSign->SetValue(m_bSign);
    m_checkMain->SetValue(m_bMain);
    m_checkCategory->SetValue(m_bCategory);
    m_checkLeft->SetValue(m_bLeft);
    FillTemplateList();
    // Reads the entry FillTemplateList just selected, so the order of these two calls matters.
    SelectTemplate();
}

void COrnavelDlg::FillTemplateList() {
    if (g_publishTemplatePath.empty()) g_programDir = plat::fs::FolderOf(GetTemplateDir());
    const TemplateListing listing = ListTemplates(GetTemplateDir());
    m_templateCombo->Clear();
    for (const std::string& name : listing.names) m_templateCombo->Append(UiText(name));
    // A path already set is kept, so a refill does not replace a folder the seller chose.
    if (m_templatePath.empty()) m_templatePath = listing.firstPath;
    m_templateCombo->Append(UiText(kChooseOther));
    m_templateCombo->SetSelection(0);
    // An empty template folder lists no names, so the count is 1 (kChooseOther alone): the button
    // appears, and SelectTemplate at start opens the folder browser.
    if (m_templateCombo->GetCount() == 1) m_btnChooseTemplate->Show();
}

void COrnavelDlg::OnContextMenu(wxContextMenuEvent&) {
    wxMenu menu;
    // Both read the logged-in shop on the worker, so they go with the Upload button.
    menu.Append(IDM_DRY_RUN, UiText("模拟发布(&D)"))->Enable(m_btnUpload->IsEnabled());
    menu.Append(IDM_RESTORE, UiText("从备份恢复(&R)..."))->Enable(m_btnUpload->IsEnabled());
    menu.AppendSeparator();
    menu.Append(IDM_ABOUTBOX, UiText("关于 Ornavel(&A)..."));
    PopupMenu(&menu);
}

void COrnavelDlg::OnSysCommand(wxCommandEvent&) {
    CAboutDlg about(this);
    about.ShowModal();
}

void COrnavelDlg::OnDryRun(wxCommandEvent&) {
    AddLog("模拟发布：只读取店铺，不做任何修改");
    // Upload is disabled only when the run started; StartDryRun refuses while another run is
    // going.
    if (m_run.StartDryRun(g_upLoad, m_relay, CurrentChoice())) m_btnUpload->Disable();
}

void COrnavelDlg::OnRestore(wxCommandEvent&) {
    wxString folder;
    std::string path;
    // A cancelled browser or a folder name the code page cannot hold ends here with nothing
    // logged.
    if (!ChooseBackupFolder(folder) || !AnsiText(folder, path)) return;
    AddLog("正在从备份恢复 " + path);
    if (m_run.StartRestore(g_upLoad, m_relay, path)) m_btnUpload->Disable();
}

bool COrnavelDlg::ChooseBackupFolder(wxString& folder) {
    wxDirDialog browser(this, UiText("选择备份文件夹"), UiText(DefaultBackupsRoot()),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (browser.ShowModal() != wxID_OK) return false;
    folder = browser.GetPath();
    return true;
}

void COrnavelDlg::OnCheckLogin(wxCommandEvent&) {
    if (g_upLoad.LoadDesignPage(false))
        AddLog("登录淘宝成功,请点击目录选择Ornavel装修模板开始上传.");
    else
        AddLog("登录淘宝失败,请点击登录按钮重新登录.");
}

void COrnavelDlg::OnLogin(wxCommandEvent&) {
    // Without the library's interface the login button does nothing.
    if (!g_taobaoIf) return;
    g_taobaoIf->ShowLogin();
    // Polls once a second; OnTimer stops the timer once the login has taken.
    m_loginTimer.Start(1000);
}

void COrnavelDlg::OnTimer(wxTimerEvent&) {
    // Each tick before the login returns here and leaves the timer running.
    if (!g_taobaoIf || !g_taobaoIf->IsLoggedIn()) return;
    m_loginTimer.Stop();
    EnableUpload();
    // From now on the library's messages reach OnMessage through this handle.
    g_taobaoIf->SetNotifyWindow(m_messageHandle);
}

void COrnavelDlg::OnPreview(wxCommandEvent&) {
    std::string picture;
    bool preferred = false;
    // The picture is looked up in m_templatePath; without one a message box says so.
    if (FindPreviewPicture(m_templatePath, picture, preferred))
        plat::shell::Open(picture);
    else
        plat::dialogs::MessageBox("没有找到效果图.", "提示");
}

void COrnavelDlg::OnSelchangeTemplate(wxCommandEvent&) {
    SelectTemplate();
}

void COrnavelDlg::SelectTemplate() {
    std::string name;
    // The selected entry as ANSI text; it is both the shown name and the folder name under the
    // template folder.
    AnsiText(m_templateCombo->GetStringSelection(), name);
    // The last entry opens the folder browser instead of naming a folder.
    if (name == kChooseOther) {
        ChooseOtherTemplate();
        return;
    }
    m_templatePath = plat::fs::Join(GetTemplateDir(), name);
    // The left-area box is shown only for templates that hold a "left" subfolder.
    m_checkLeft->Show(plat::fs::IsFolder(plat::fs::Join(m_templatePath, "left")));
    // Each change of template logs the check's findings at once.
    CheckChosenTemplate();
}

bool COrnavelDlg::CheckChosenTemplate() {
    const PublishChoice choice = CurrentChoice();
    // PublishAreas takes the areas in the order sign, main page, categories, left.
    const PublishAreas areas{choice.shopSign, choice.mainPage, choice.categories, choice.leftArea};
    const std::vector<CheckFinding> findings = CheckTemplatePackage(choice.templatePath, areas);
    for (const CheckFinding& finding : findings) AddLog(FindingLogLine(finding));
    // Every finding is logged; the result comes from HasErrors over the same findings.
    return HasErrors(findings);
}

PublishChoice COrnavelDlg::CurrentChoice() {
    // Each call reads the boxes into the members, so the members follow the window.
    m_bSign = m_checkSign->GetValue();
    m_bMain = m_checkMain->GetValue();
    m_bCategory = m_checkCategory->GetValue();
    m_bLeft = m_checkLeft->GetValue();
    std::string path = m_templatePath;
    // Empty after a cancelled browser: the combo's text is then joined to the template folder.
    if (path.empty()) {
        std::string name;
        AnsiText(m_templateCombo->GetValue(), name);
        path = plat::fs::Join(GetTemplateDir(), name);
    }
    // backupsRoot stays empty here; only OnUpload fills it, so the dry run and the check take no
    // backup.
    return PublishChoice{path, m_bMain, m_bCategory, m_bSign, m_bLeft, std::string()};
}

void COrnavelDlg::OnChooseTemplate(wxCommandEvent&) {
    ChooseOtherTemplate();
}

// A folder the program's code page cannot name counts as cancelled: no path could reach it.
void COrnavelDlg::ChooseOtherTemplate() {
    wxString folder;
    std::string path;
    // On cancel the path is cleared, and CurrentChoice then falls back to the combo's text.
    if (ChooseTemplateFolder(folder) && AnsiText(folder, path)) m_templatePath = path;
    else m_templatePath.clear();
}

bool COrnavelDlg::ChooseTemplateFolder(wxString& folder) {
    wxDirDialog browser(this, UiText("选择模板文件夹"), wxEmptyString, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (browser.ShowModal() != wxID_OK) return false;
    folder = browser.GetPath();
    return true;
}

void COrnavelDlg::OnCtlColor(wxPaintEvent&) {
    // Created before the early return, as every wx paint handler needs one.
    wxPaintDC dc(this);
    if (!m_background.IsOk()) return;
    const wxSize area = GetClientSize();
    const int width = m_background.GetWidth(), height = m_background.GetHeight();
    // Tiles the picture from the top-left corner: a 700 by 520 client area with the 684 by 509
    // fallback draws four copies, at x 0 and 684 and y 0 and 509.
    for (int y = 0; y < area.y; y += height)
        for (int x = 0; x < area.x; x += width) dc.DrawBitmap(m_background, x, y);
}

void COrnavelDlg::OnUpload(wxCommandEvent&) {
    PublishChoice choice = CurrentChoice();
    // CheckChosenTemplate is true on errors; only then is the seller asked, and any answer but Yes
    // cancels the upload.
    if (CheckChosenTemplate() &&
        plat::dialogs::MessageBox("模板检查发现错误，发布后店铺可能显示不完整。仍然上传吗？", "模板检查",
                                  plat::dialogs::Buttons::YesNo,
                                  plat::dialogs::Icon::Question) != plat::dialogs::Answer::Yes)
        return;
    // Recorded for FillTemplateList, which looks at it when the list is filled.
    g_publishTemplatePath = choice.templatePath;
    // The backup root follows from the configuration file's location, so this publish backs the
    // shop up first.
    choice.backupsRoot = BackupsRootFor(plat::shell::ConfigFile());
    if (m_run.Start(g_upLoad, m_relay, choice)) m_btnUpload->Disable();
}

void COrnavelDlg::OnMessage(unsigned message, uintptr_t wParam, intptr_t) {
    // Dispatches by message number; any other number is ignored.
    if (message == WM_OPEN_SHOP_PAGE) OnOpenShopPage(wParam);
    else if (message == WM_CATEGORIZE_PROGRESS) OnCategorizeProgress();
    else if (message == CLogRelay::kWakeMessage) m_relay.Drain(*this);
}

void COrnavelDlg::OnOpenShopPage(uintptr_t wParam) {
    // wParam carries a heap std::string the sender gave up; the unique_ptr deletes it here whether
    // or not it is opened, and a null one opens nothing.
    std::unique_ptr<std::string> address(reinterpret_cast<std::string*>(wParam));
    if (address) plat::shell::Open(*address);
}

void COrnavelDlg::OnCategorizeProgress() {
    AddLog("正在分类...");
}

void COrnavelDlg::AddLog(const std::string& text) {
    // A text control counts the empty line after the last line end, so 1,000 lines count 1,001.
    if (m_log->GetNumberOfLines() > kMaxLogLines) m_log->Clear();
    // Appending, not setting the whole text again: a long publish stays quick.
    m_log->AppendText(UiText(StampedLogLine(std::time(nullptr), text)) + "\n");
    // Caret and view move to the end so the newest line stays visible.
    m_log->SetInsertionPointEnd();
    m_log->ShowPosition(m_log->GetLastPosition());
}

void COrnavelDlg::EnableUpload() {
    // Called by OnTimer after the login and by Drain when a run has ended.
    m_btnUpload->Enable();
}

void COrnavelDlg::OnExit(wxCommandEvent&) {
    // The Exit button and the close box both end through EndWindow.
    EndWindow();
}

void COrnavelDlg::OnClose(wxCloseEvent&) {
    EndWindow();
}

// A run still going is stopped by the destructor, which waits for it.
void COrnavelDlg::EndWindow() {
    // The login poll stops and the library's login browser closes before the window ends.
    m_loginTimer.Stop();
    if (g_taobaoIf) g_taobaoIf->CloseLogin();
    // Shown modally by the application, EndModal hands control back to it, and it destroys the
    // window; otherwise the window destroys itself.
    if (IsModal()) EndModal(wxID_CANCEL);
    else Destroy();
}
