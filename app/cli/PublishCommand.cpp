/*
 * Runs the command line's publish and restore; ShopRun owns the log, the outcome report, the
 * library handle, the login window and the uploader for one run. The order is fixed: resolve the
 * folder, optionally run the template check, and open a session from a cookie file or the login
 * window. Next comes either a dry run, or a backup followed by the publish on a worker thread
 * while this thread delivers window messages. Finish then saves cookies and prints the JSON
 * report, and any failure before the publish exits with status 2 and one line on standard error.
 */
#include "cli/PublishCommand.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "backup/PublishBackup.h"
#include "backup/PublishPlan.h"
#include "backup/ShopRestore.h"
#include "cli/PublishReport.h"
#include "cli/SessionFile.h"
#include "platform/dialogs.h"
#include "platform/fs.h"
#include "platform/messages.h"
#include "platform/net.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "publisher/Upload.h"
#include "shell/StartupFiles.h"
#include "tessamo.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitStopped = 1;
constexpr int kExitCannotStart = 2;

int CannotStart(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return kExitCannotStart;
}

// A folder given on the command line as the program's paths hold it (ANSI); false with `error`
// when it is not one.
bool GivenFolder(const std::string& utf8Folder, const char* what, std::string& ansiFolder, std::string& error) {
    if (!plat::text::Utf8ToAnsi(utf8Folder, ansiFolder)) {
        error = std::string(what) + " name cannot be written in the program's code page: " + utf8Folder;
        return false;
    }
    while (ansiFolder.size() > 1 && ansiFolder.back() == '/') ansiFolder.pop_back();
    if (!plat::fs::IsFolder(ansiFolder)) {
        error = std::string(what) + " not found: " + utf8Folder;
        return false;
    }
    return true;
}

// One run of the command line against the shop: its log, the library, the session and the
// publisher, shared by the publish, the dry run and the restore.
class ShopRun {
public:
    // With --json the log goes to standard error, so standard output carries only the JSON object;
    // the library starts empty and is created in EnsureSession.
    ShopRun(const CommandLine& line, std::function<std::unique_ptr<ILoginWindow>()> makeLoginWindow)
        : m_line(line), m_out(line.json ? stderr : stdout), m_log(m_out),
          m_makeLoginWindow(std::move(makeLoginWindow)), m_library(nullptr, FreeTaobaoIf) {
        std::string previousProgramFile;
        m_iniPath = PrepareIniFile(plat::shell::ConfigFile(), plat::shell::ProgramFile(), previousProgramFile);
    }
    ~ShopRun() {
        // The login browser is closed while the library still exists, and the box observer is
        // cleared because its callback captures this.
        if (m_loginWindow && m_library) m_library->CloseLogin();
        plat::dialogs::SetBoxObserver(nullptr);
    }

    CommandLineLog& Log() { return m_log; }
    PublishOutcome& Outcome() { return m_outcome; }
    const std::string& IniPath() const { return m_iniPath; }

    // Logs in (cookie file or login window) and readies the publisher; false with `error`.
    bool Open(std::string& error);
    CUpLoad& Publisher() { return *m_upload; }
    // The publish on a worker while this thread delivers the window's messages.
    void Publish(const std::string& folder);
    // Writes the session back when asked; prints the JSON report; the exit status of `result`.
    int Finish(int result);

private:
    bool EnsureSession(std::string& error);

    const CommandLine& m_line;
    std::FILE* m_out;
    CommandLineLog m_log;
    PublishOutcome m_outcome;
    std::string m_iniPath;
    std::function<std::unique_ptr<ILoginWindow>()> m_makeLoginWindow;
    // The window system, when it is needed, outlives the library's login browser.
    std::unique_ptr<ILoginWindow> m_loginWindow;
    // Declared after the login window, so it is destroyed first and the window system is still up
    // while the library is freed through FreeTaobaoIf.
    std::unique_ptr<TessamoIf, void (*)(TessamoIf*)> m_library;
    std::unique_ptr<CUpLoad> m_upload;
};

bool ShopRun::EnsureSession(std::string& error) {
    // Without a cookie file the seller logs in through the login window, which waits up to
    // kLoginWindowSeconds; a null window means there is no display.
    if (m_line.cookieFile.empty()) {
        m_loginWindow = m_makeLoginWindow();
        m_library.reset(GetTaobaoIf());
        if (!m_loginWindow) {
            error = "not logged in: give --cookies FILE, or run with a display to log in";
            return false;
        }
        if (!m_loginWindow->LogIn(*m_library, kLoginWindowSeconds)) {
            error = "not logged in: the login window was closed or the login took too long";
            return false;
        }
        return true;
    }
    m_library.reset(GetTaobaoIf());
    std::string warning;
    // A failed load leaves its message in error; a warning is printed on standard error but does
    // not stop the run.
    const bool loaded = LoadSessionFile(m_line.cookieFile, error, warning);
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
    return loaded;
}

bool ShopRun::Open(std::string& error) {
    if (!EnsureSession(error)) return false;
    plat::dialogs::SetUnattended();
    // Message boxes shown after this point are recorded, converted to UTF-8, in the outcome's
    // messages for the JSON report.
    plat::dialogs::SetBoxObserver([this](const std::string& caption, const std::string& text) {
        m_outcome.messages.push_back({plat::text::AnsiToUtf8(caption), plat::text::AnsiToUtf8(text)});
    });
    m_upload = std::make_unique<CUpLoad>(m_library.get(), &m_log);
    return true;
}

void ShopRun::Publish(const std::string& folder) {
    plat::messages::Handle window = plat::messages::Register([this](unsigned message, uintptr_t wParam, intptr_t) {
        if (message == WM_OPEN_SHOP_PAGE) {
            // The poster hands over a heap string through wParam; the unique_ptr deletes it once
            // the address is copied.
            std::unique_ptr<std::string> address(reinterpret_cast<std::string*>(wParam));
            m_outcome.shopFront = plat::text::AnsiToUtf8(*address);
            std::fprintf(m_out, "shop front: %s\n", m_outcome.shopFront->c_str());
            std::fflush(m_out);
        } else if (message == WM_CATEGORIZE_PROGRESS) {
            m_log.AddLog("正在分类...");
        }
    });
    m_library->SetNotifyWindow(window);
    m_upload->SetMainWindow(window);
    const PublishAreas& areas = m_line.areas;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        m_outcome.result =
            m_upload->UploadTemplate(folder, areas.mainPage, areas.categories, areas.shopSign, areas.leftArea);
        finished = true;
    });
    const auto deliver = [this] {
        if (m_loginWindow) m_loginWindow->Pump();
        plat::messages::DeliverPending();
    };
    // Every 20 ms this thread pumps the login window's events and delivers pending messages, so
    // messages posted during the publish are handled here while the worker runs.
    while (!finished) {
        deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    // One more delivery after join handles messages posted just before the worker ended, before
    // the window is unregistered.
    deliver();
    m_library->SetNotifyWindow(nullptr);
    m_upload->SetMainWindow(nullptr);
    plat::messages::Unregister(window);
    m_outcome.published = m_upload->LastPublishConfirmed();
    m_log.AddLog(m_outcome.result ? "模板发布成功" : "模板发布失败");
}

int ShopRun::Finish(int result) {
    // The session as the marketplace left it (it may have renewed cookies), for the next run.
    if (m_library && !m_line.saveCookieFile.empty() && !plat::net::cookies::SaveFile(m_line.saveCookieFile))
        std::fprintf(stderr, "cannot write cookie file %s\n", m_line.saveCookieFile.c_str());
    m_outcome.result = result;
    m_outcome.areas = AreaNames(m_line.areas);
    m_outcome.log = m_log.Lines();
    if (m_line.json) std::printf("%s\n", PublishOutcomeJson(m_outcome).c_str());
    // A nonzero result gives exit 0 and zero gives 1; callers that must exit with 2 call Finish
    // only for the report and ignore its return.
    return result ? kExitDone : kExitStopped;
}

// The check's findings go to the log; false when they hold errors.
bool CheckPackage(const std::string& folder, const PublishAreas& areas, ShopRun& run) {
    // Storing the findings makes the JSON report carry a checks array; each finding is also
    // logged.
    run.Outcome().checks = CheckTemplatePackage(folder, areas);
    for (const CheckFinding& finding : *run.Outcome().checks) run.Log().AddLog(FindingLogLine(finding));
    return !HasErrors(*run.Outcome().checks);
}

// --dry-run: the plan of a publish, read from the shop; nothing changes.
int RunDryRun(const std::string& folder, const PublishAreas& areas, ShopRun& run) {
    CPublishPlan plan;
    std::string error;
    if (!PlanPublish(run.Publisher(), folder, areas, plan, error)) {
        run.Log().AddLog("模拟发布失败: " + error);
        return run.Finish(0);
    }
    LogPublishPlan(plan, run.Log());
    run.Outcome().plan = PublishPlanJson(plan);
    return run.Finish(1);
}

// The automatic backup before a publish, unless --no-backup or "backup"=0; false when it failed
// (the publish must not start).
bool BackUpFirst(const CommandLine& line, ShopRun& run, std::string& error) {
    const std::string root = line.noBackup ? std::string() : BackupsRootFor(run.IniPath());
    std::string folder;
    if (!BackUpBeforePublish(run.Publisher(), root, run.Log(), folder, error)) return false;
    if (!folder.empty()) run.Outcome().backup = plat::text::AnsiToUtf8(folder);
    return true;
}

}  // namespace

int RunPublishCommand(const CommandLine& line,
                      const std::function<std::unique_ptr<ILoginWindow>()>& makeLoginWindow) {
    ShopRun run(line, makeLoginWindow);
    std::string folder, error;
    if (!GivenFolder(line.templateFolder, "template folder", folder, error)) return CannotStart(error);
    // The check runs before any login, so nothing reaches the shop when it fails; its errors stop
    // the run only when check was asked for, and otherwise stay in the log and report.
    if ((line.check || line.dryRun) && !CheckPackage(folder, line.areas, run) && line.check) {
        // Finish prints the report with the findings, yet the exit status is still 2.
        run.Finish(0);
        return CannotStart("template check found errors in " + line.templateFolder + "; nothing was sent");
    }
    if (!run.Open(error)) return CannotStart(error);
    if (line.dryRun) return RunDryRun(folder, line.areas, run);
    if (!BackUpFirst(line, run, error)) {
        run.Finish(0);
        return CannotStart("backup failed, nothing was changed: " + plat::text::AnsiToUtf8(error));
    }
    run.Publish(folder);
    return run.Finish(run.Outcome().result);
}

int RunRestoreCommand(const CommandLine& line,
                      const std::function<std::unique_ptr<ILoginWindow>()>& makeLoginWindow) {
    ShopRun run(line, makeLoginWindow);
    std::string folder, error;
    if (!GivenFolder(line.backupFolder, "backup folder", folder, error)) return CannotStart(error);
    if (!run.Open(error)) return CannotStart(error);
    // A successful restore gives exit 0; a failed one gives exit 1 after the error goes to the log
    // and to standard error.
    if (RestoreShop(run.Publisher(), folder, run.Log(), error)) return run.Finish(1);
    run.Log().AddLog("恢复失败: " + error);
    std::fprintf(stderr, "restore failed: %s\n", plat::text::AnsiToUtf8(error).c_str());
    return run.Finish(0);
}
