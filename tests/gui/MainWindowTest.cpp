// The main window under a real X server, driven as a seller drives it: the template list, the log,
// logging in through the simulator's login page, a publish by clicking Upload, Preview, closing
// during a publish, and the layout of what the seller sees (with a screenshot left in
// build/screenshots/main-window.png for a person to look at).
//
// This program's narrow literals are GBK, as the program's are; u8 literals are UTF-8.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveTool.h"
#include "GuiPump.h"
#include "ScratchFolder.h"
#include "TaobaoLogin.h"
#include "marketsim/LoginPages.h"
#include "marketsim/Marketplace.h"
#include "marketsim/SampleShop.h"
#include "marketsim/Server.h"
#include "marketsim/Shop.h"
#include "platform/browser.h"
#include "platform/dialogs.h"
#include "platform/net.h"
#include "platform/text.h"
#include "shell/AboutDlg.h"
#include "shell/OrnavelDlg.h"
#include "shell/StartupFiles.h"
#include "shell/UiText.h"

using gui_test::PumpUntil;

namespace {

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

// The window with the folder browser answered by the test.
class TestOrnavelDlg : public COrnavelDlg {
public:
    int browserOpened = 0;
    wxString chosenFolder;  // empty: the seller cancels
    wxString chosenBackup;  // the same for the backup to restore

    void ChooseFromMenu(int id) {
        wxCommandEvent choice(wxEVT_MENU, id);
        ProcessWindowEvent(choice);
    }

protected:
    bool ChooseTemplateFolder(wxString& folder) override {
        ++browserOpened;
        if (chosenFolder.empty()) return false;
        folder = chosenFolder;
        return true;
    }
    bool ChooseBackupFolder(wxString& folder) override {
        folder = chosenBackup;
        return !folder.empty();
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.Made());
        setenv("XDG_CONFIG_HOME", m_files.MakeFolder("config").c_str(), 1);  // default host names
        setenv("XDG_DATA_HOME", m_files.MakeFolder("data").c_str(), 1);      // backups go here
        setenv("ORNAVEL_UNATTENDED", "yes", 1);
        // The browser writes down what it was asked to open, one line each.
        const std::string browser = m_files.Write(
            "browser", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_files.PathOf("opened") + "'\n");
        chmod(browser.c_str(), 0755);
        setenv("BROWSER", browser.c_str(), 1);
        SetTemplateDir(m_files.MakeFolder("template"));
        marketsim::FillSampleShop(m_shop);
        marketsim::InstallMarketplace(m_server, m_shop);
        ASSERT_TRUE(m_server.Start());
        marketsim::PointProxyAt(m_server);
        plat::net::cookies::Clear();
        plat::browser::ClearCookies();
    }

    void TearDown() override {
        CloseWindow();
        PumpUntil([] { return gui_test::TopLevelWindowCount() == 0; }, 5000);
        m_server.Stop();
        SetTemplateDir("");
        unsetenv("BROWSER");
        unsetenv("ORNAVEL_UNATTENDED");
        unsetenv("XDG_DATA_HOME");
    }

    bool LogHas(const char* utf8Text) {
        const std::vector<wxString> lines = LogLines();
        return std::any_of(lines.begin(), lines.end(), [&](const wxString& line) { return line.Contains(Utf8(utf8Text)); });
    }

    void OpenWindow(const wxString& chosenFolder = wxString()) {
        m_window = new TestOrnavelDlg();
        m_window->chosenFolder = chosenFolder;
        m_weakWindow = m_window;
        m_window->Show();  // sends the init-dialog event
        gui_test::PumpFor(200);
    }

    // Closes as the close box does; true when the window is gone.
    bool CloseWindow() {
        if (!m_weakWindow) return true;
        m_window->Close();
        return PumpUntil([this] { return !m_weakWindow; }, 60000);
    }

    template <typename Control>
    Control* Find(int id) {
        return dynamic_cast<Control*>(m_window->FindWindow(id));
    }
    std::vector<wxString> ComboEntries() {
        std::vector<wxString> entries;
        for (const wxString& entry : Find<wxComboBox>(IDC_TEMPLATE)->GetStrings()) entries.push_back(entry);
        return entries;
    }
    std::vector<wxString> LogLines() {
        std::vector<wxString> lines;
        wxStringTokenizer split(Find<wxTextCtrl>(IDC_LOG)->GetValue(), "\n");
        while (split.HasMoreTokens()) lines.push_back(split.GetNextToken());
        return lines;
    }
    std::vector<std::string> Opened() {
        std::vector<std::string> lines;
        std::istringstream text(ScratchFolder::Read(m_files.PathOf("opened")));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    void Click(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_window->FindWindow(id));
        m_window->ProcessWindowEvent(click);
    }
    // The window as the seller sees it, cut from the screen into build/screenshots/<name>.
    void Screenshot(const std::string& name) {
        m_window->Raise();
        m_window->Refresh();
        m_window->Update();
        gui_test::PumpFor(500);
        const std::string folder = std::string(ORNAVEL_BIN_DIR) + "/../screenshots";
        std::filesystem::create_directories(folder);
        const std::string shot = folder + "/" + name;
        const wxRect rect = m_window->GetScreenRect();
        const std::string crop = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+" +
                                 std::to_string(rect.x) + "+" + std::to_string(rect.y);
        ASSERT_TRUE(ornavel_test::RunTool("import -window root -crop " + crop + " +repage " + ornavel_test::Quoted(shot)));
        EXPECT_GT(std::filesystem::file_size(shot), 0u);
    }
    bool UploadEnabled() { return Find<wxBitmapButton>(IDC_UPLOAD)->IsEnabled(); }
    void MakeSampleTemplate(const std::string& name) {
        ASSERT_TRUE(ornavel_test::RunTool(std::string(ORNAVEL_FIXTURES) + "/../../scripts/make-sample-template " +
                                          ornavel_test::Quoted(m_files.PathOf("template/" + name))));
    }
    // The session the login page would have given.
    void LogInByCookie() {
        {
            auto lock = m_shop.Lock();
            m_shop.loggedIn = true;
        }
        plat::net::cookies::Add("wangpu.taobao.com", m_shop.SessionCookie() + "; domain=.taobao.com; path=/");
    }

    ScratchFolder m_files;
    marketsim::Shop m_shop;
    marketsim::Server m_server;
    TestOrnavelDlg* m_window = nullptr;
    wxWeakRef<wxDialog> m_weakWindow;
};

TEST_F(MainWindowTest, TemplateListCases) {
    struct Case {
        const char* why;
        std::vector<std::string> files;  // under the template folder
        std::vector<const char*> entries;
        const char* path;                // the chosen template, under the template folder
        bool leftShown, chooseShown;
        int browserOpened;
    } cases[] = {
        {"templates in listing order, the first chosen, its left folder shows 1007",
         {"b/head/h.gif", "a/head/h.gif", "a/left/code.txt", "empty/head/.keep-no-file/x"},
         {"a", "b", u8"选择其他模板..."}, "a", true, false, 0},
        {"one template without a left folder: 1007 hidden",
         {"only/head/h.gif", "only/main/code.txt"}, {"only", u8"选择其他模板..."}, "only", false, false, 0},
        {"no template: 118 shown and the browser opened at once; cancelled, nothing chosen",
         {"nohead/main/code.txt"}, {u8"选择其他模板..."}, "", true, true, 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_files.PathOf("template"));
        m_files.MakeFolder("template");
        for (const std::string& file : c.files) m_files.Write("template/" + file, "x");
        OpenWindow();
        std::vector<wxString> expected;
        for (const char* entry : c.entries) expected.push_back(Utf8(entry));
        EXPECT_EQ(ComboEntries(), expected) << c.why;
        EXPECT_EQ(Find<wxComboBox>(IDC_TEMPLATE)->GetSelection(), 0) << c.why;
        EXPECT_EQ(m_window->TemplatePath(), *c.path ? m_files.PathOf(std::string("template/") + c.path) : "")
            << c.why;
        EXPECT_EQ(Find<wxCheckBox>(IDC_LEFT)->IsShown(), c.leftShown) << c.why;
        EXPECT_EQ(m_window->FindWindow(IDC_CHOOSE_TEMPLATE)->IsShown(), c.chooseShown) << c.why;
        EXPECT_EQ(m_window->browserOpened, c.browserOpened) << c.why;
        ASSERT_TRUE(CloseWindow());
    }
}

TEST_F(MainWindowTest, ChoosingAnotherTemplateTakesTheBrowsersFolder) {
    m_files.Write("template/a/head/h.gif", "x");
    m_files.Write("elsewhere/mine/head/h.gif", "x");
    OpenWindow(wxString::FromUTF8(m_files.PathOf("elsewhere/mine").c_str()));
    wxComboBox* combo = Find<wxComboBox>(IDC_TEMPLATE);
    combo->SetSelection(1);
    wxCommandEvent change(wxEVT_COMBOBOX, IDC_TEMPLATE);
    m_window->ProcessWindowEvent(change);
    EXPECT_EQ(m_window->browserOpened, 1);
    EXPECT_EQ(m_window->TemplatePath(), m_files.PathOf("elsewhere/mine"));

    // A folder whose name the program's code page cannot write counts as cancelled.
    m_window->chosenFolder = wxString::FromUTF8(m_files.PathOf(u8"elsewhere/smile\U0001F600").c_str());
    Click(IDC_CHOOSE_TEMPLATE);
    EXPECT_EQ(m_window->browserOpened, 2);
    EXPECT_EQ(m_window->TemplatePath(), "");

    // Cancelled: nothing chosen, and the box keeps showing the entry.
    m_window->chosenFolder = wxString::FromUTF8(m_files.PathOf("elsewhere/mine").c_str());
    Click(IDC_CHOOSE_TEMPLATE);
    ASSERT_EQ(m_window->TemplatePath(), m_files.PathOf("elsewhere/mine"));
    m_window->chosenFolder.clear();
    Click(IDC_CHOOSE_TEMPLATE);
    EXPECT_EQ(m_window->TemplatePath(), "");
    EXPECT_EQ(combo->GetStringSelection(), Utf8(u8"选择其他模板..."));
}

// No template and the browser cancelled: Upload publishes a folder that names no template, which
// fails with the publish's own messages, and the window is ready for another try.
TEST_F(MainWindowTest, UploadWithoutATemplateFailsAndEnablesUploadAgain) {
    LogInByCookie();
    OpenWindow();
    ASSERT_EQ(m_window->TemplatePath(), "");
    m_window->EnableUpload();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(PumpUntil([&] { return UploadEnabled(); }, 60000));
    EXPECT_TRUE(LogLines().back().EndsWith(Utf8(u8" : 模板发布失败"))) << LogLines().back();
}

TEST_F(MainWindowTest, LogLinesAreStampedAndTheBoxRestartsAfterAThousand) {
    OpenWindow();
    std::vector<wxString> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::wregex stamp(L"^\\d\\d-\\d\\d-\\d\\d  \\d\\d:\\d\\d:\\d\\d : ");
    EXPECT_TRUE(std::regex_search(lines[0].ToStdWstring(), stamp)) << lines[0];
    EXPECT_TRUE(lines[0].Contains(Utf8(u8" : 本软件会替换掉原有分类，请谨慎使用")));
    EXPECT_TRUE(lines[1].EndsWith(Utf8(u8" : 上传过程中最好不要退出本软件")));

    // 998 more make 1,000 lines, which the box counts as 1,001: the next line starts it afresh.
    const auto started = std::chrono::steady_clock::now();
    for (int i = 3; i <= 1000; ++i) m_window->AddLog("line " + std::to_string(i));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("add_log_998_lines_ms", static_cast<int>(seconds * 1000));
    std::printf("AddLog: 998 lines into the box in %.1f ms\n", seconds * 1000);
    lines = LogLines();
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_TRUE(lines.back().EndsWith(" : line 1000"));
    m_window->AddLog("line 1001");
    lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].EndsWith(" : line 1001"));
    EXPECT_TRUE(std::regex_search(lines[0].ToStdWstring(), stamp));
}

TEST_F(MainWindowTest, LoginThenUploadDecoratesTheShopAndOpensItsFront) {
    MakeSampleTemplate("sample");
    OpenWindow();
    EXPECT_FALSE(UploadEnabled());
    Click(IDC_LOGIN);
    TaobaoLogin& login = TaobaoLogin::Instance();
    const std::u16string loginPage = plat::text::AnsiToUtf16(std::string("http://") + marketsim::kLoginHost +
                                                             marketsim::kLoginPath);
    ASSERT_TRUE(PumpUntil([&] { return login.DocumentCompleted() && login.DocumentUrl() == loginPage; }));
    std::string result;
    ASSERT_TRUE(login.Window()->RunScript(
        std::string("document.getElementById('TPL_username').value = '") + marketsim::kSellerName +
            "'; document.getElementById('TPL_password').value = '" + marketsim::kSellerPassword +
            "'; document.getElementById('J_Form').submit(); 'submitted'",
        &result, gui_test::kPageTimeoutMs));
    ASSERT_TRUE(PumpUntil([&] { return UploadEnabled(); })) << "the login timer never enabled Upload";

    Click(IDC_UPLOAD);
    EXPECT_FALSE(UploadEnabled()) << "disabled while the publish runs";
    ASSERT_TRUE(PumpUntil([&] { return UploadEnabled(); }, 180000)) << "the publish never ended";
    const std::vector<wxString> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().EndsWith(Utf8(u8" : 模板发布成功"))) << lines.back();
    // The library's categorisation progress reached the window the login timer gave it.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const wxString& line) { return line.EndsWith(Utf8(u8" : 正在分类...")); }));
    {
        auto lock = m_shop.Lock();
        EXPECT_TRUE(m_shop.published);
        EXPECT_FALSE(m_shop.pictures.empty());
    }
    ASSERT_TRUE(PumpUntil([&] { return !Opened().empty(); }, 10000)) << "the shop front was not opened";
    const std::string front = Opened().back();
    EXPECT_EQ(front.rfind("http://shop", 0), 0u) << front;
    EXPECT_NE(front.find(".taobao.com?t="), std::string::npos) << front;
    Screenshot("after-publish.png");
}

TEST_F(MainWindowTest, PreviewPrefersPreviewJpgThenFallsBack) {
    m_files.Write("template/tpl/head/h.gif", "x");
    m_files.Write("template/tpl/aaa.PNG", "x");
    m_files.Write("template/tpl/preview.jpg", "x");
    OpenWindow();
    Click(IDC_PREVIEW);
    // The browser is started without waiting: one opening at a time keeps their order.
    ASSERT_TRUE(PumpUntil([&] { return Opened().size() == 1; }, 10000));
    std::filesystem::remove(m_files.PathOf("template/tpl/preview.jpg"));
    Click(IDC_PREVIEW);
    ASSERT_TRUE(PumpUntil([&] { return Opened().size() == 2; }, 10000));
    EXPECT_EQ(Opened(), (std::vector<std::string>{m_files.PathOf("template/tpl/preview.jpg"),
                                                  m_files.PathOf("template/tpl/aaa.PNG")}));

    std::filesystem::remove(m_files.PathOf("template/tpl/aaa.PNG"));
    ::testing::internal::CaptureStderr();
    Click(IDC_PREVIEW);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), u8"message box: 提示: 没有找到效果图.\n");
}

TEST_F(MainWindowTest, ClosingDuringAPublishEndsTheRunAndTheWindow) {
    MakeSampleTemplate("sample");
    LogInByCookie();
    plat::net::SetTimeouts(60, 60);
    m_server.AddFault("wangpu.taobao.com", "*", marketsim::Fault{marketsim::FaultKind::Silent});
    OpenWindow();
    m_window->EnableUpload();
    m_server.ClearRequests();
    Click(IDC_UPLOAD);
    ASSERT_TRUE(m_server.WaitForRequests(1, 20000));
    ASSERT_TRUE(m_window->IsPublishing());

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(CloseWindow()) << "the window did not go";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30))
        << "closing waited for the network's timeouts";
    // Nothing the worker posted reaches anything afterwards; the process goes on.
    gui_test::PumpFor(300);
    m_server.ClearFaults();
}

// A worker waiting for a message box that the UI thread never gets to show (the window closing)
// is answered when boxes are stopped, instead of waiting for ever.
TEST_F(MainWindowTest, AWorkerWaitingForABoxIsAnsweredWhenBoxesStop) {
    unsetenv("ORNAVEL_UNATTENDED");
    std::atomic<bool> answered{false};
    plat::dialogs::Answer answer = plat::dialogs::Answer::Yes;
    std::thread worker([&] {
        answer = plat::dialogs::MessageBox("x", "y", plat::dialogs::Buttons::YesNo);
        answered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // no pumping: the box is not shown
    EXPECT_FALSE(answered);
    plat::dialogs::StopAsking();
    for (int i = 0; i < 100 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(answered);
    worker.join();
    EXPECT_EQ(answer, plat::dialogs::Answer::No);
    plat::dialogs::ResumeAsking();
    gui_test::PumpFor(100);  // the queued request finds it was answered and shows nothing
    EXPECT_EQ(gui_test::TopLevelWindowCount(), 0u);
}

// The safety entries: a dry run that changes nothing, an Upload that backs the shop up first, and
// a restore from that backup that puts the shop back.
TEST_F(MainWindowTest, DryRunBackupAndRestoreFromTheWindow) {
    MakeSampleTemplate("sample");
    LogInByCookie();
    OpenWindow();
    m_window->EnableUpload();

    m_server.ClearRequests();
    m_window->ChooseFromMenu(IDM_DRY_RUN);
    ASSERT_TRUE(PumpUntil([&] { return UploadEnabled() && LogHas(u8"将删除图片"); }, 60000));
    EXPECT_TRUE(m_server.ChangingRequests().empty());

    Click(IDC_UPLOAD);
    ASSERT_TRUE(PumpUntil([&] { return UploadEnabled() && LogHas(u8"模板发布"); }, 180000));
    ASSERT_TRUE(LogHas(u8"已备份到 ")) << "Upload backs the shop up first";
    const std::string backups = m_files.PathOf("data/ornavel/backups");
    ASSERT_TRUE(std::filesystem::exists(backups));
    const std::string backup = std::filesystem::directory_iterator(backups)->path().string();

    // The shop as it was is compared by the backup's own tests; here the window's road to it.
    m_server.ClearRequests();
    m_window->chosenBackup = wxString::FromUTF8(backup);
    m_window->ChooseFromMenu(IDM_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return UploadEnabled() && (LogHas(u8"恢复完成") || LogHas(u8"恢复失败")); }, 180000));
    EXPECT_TRUE(LogHas(u8"恢复完成"));
    EXPECT_FALSE(m_server.ChangingRequests().empty());
}

// A template with errors is reported when chosen, and Upload asks before it sends anything.
TEST_F(MainWindowTest, TemplateCheckFindingsAndUploadWithErrorsAsks) {
    MakeSampleTemplate("sample");
    std::filesystem::remove(m_files.PathOf("template/sample/main/code.txt"));
    LogInByCookie();
    OpenWindow();
    EXPECT_TRUE(LogHas(u8"错误: main: main目录下找不到html代码文件"));
    m_window->EnableUpload();
    setenv("ORNAVEL_UNATTENDED", "no", 1);  // the seller answers No
    m_server.ClearRequests();
    Click(IDC_UPLOAD);
    gui_test::PumpFor(300);
    EXPECT_TRUE(UploadEnabled()) << "no publish started";
    EXPECT_FALSE(m_window->IsPublishing());
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(MainWindowTest, LayoutTitleAndLook) {
    m_files.Write("template/tpl/head/h.gif", "x");
    m_files.Write("template/tpl/left/code.txt", "x");
    OpenWindow();
    EXPECT_EQ(m_window->GetTitle(), Utf8(u8"Ornavel自动装修"));
    EXPECT_EQ(m_window->GetClientSize(), m_window->ConvertDialogToPixels(wxSize(438, 317)));
    EXPECT_EQ(Find<wxStaticText>(IDC_WARNING)->GetForegroundColour(), wxColour(252, 128, 0));
    EXPECT_EQ(Find<wxCheckBox>(IDC_SIGN)->GetForegroundColour(), *wxWHITE);
    EXPECT_EQ(Find<wxBitmapButton>(IDC_UPLOAD)->GetSize(), wxSize(80, 35));
    EXPECT_TRUE(Find<wxBitmapButton>(IDC_UPLOAD)->GetBitmapDisabled().IsOk());
    EXPECT_EQ(m_window->FindWindow(IDC_CHECK_LOGIN), nullptr) << "command 4 has no control";

    // What the seller sees: every shown control inside the window, none over another. Texts count
    // with the extent of their words, not the room the layout gives them.
    const wxRect client(wxPoint(0, 0), m_window->GetClientSize());
    std::vector<std::pair<wxRect, wxString>> shown;
    for (wxWindow* child : m_window->GetChildren()) {
        if (!child->IsShown()) continue;
        wxRect rect = child->GetRect();
        if (wxDynamicCast(child, wxStaticText) || wxDynamicCast(child, wxCheckBox))
            rect.SetSize(child->GetBestSize());
        EXPECT_TRUE(client.Contains(rect)) << child->GetLabel() << " leaves the window";
        shown.emplace_back(rect, child->GetLabel() + " #" + std::to_string(child->GetId()));
    }
    EXPECT_EQ(shown.size(), 13u) << "14 controls, 118 hidden";
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i].first.Intersects(shown[j].first)) << shown[i].second << " / " << shown[j].second;

    Screenshot("main-window.png");
}

TEST(AboutBoxTest, ShowsTheNameAndVersion) {
    CAboutDlg about(nullptr);
    EXPECT_EQ(about.GetTitle(), Utf8(u8"关于 Ornavel"));
    bool versionShown = false;
    for (wxWindow* child : about.GetChildren())
        if (child->GetLabel() == Utf8(u8"Ornavel 1.0 版")) versionShown = true;
    EXPECT_TRUE(versionShown);
    EXPECT_EQ(about.FindWindow(wxID_OK)->GetLabel(), Utf8(u8"确定"));
}

}  // namespace
