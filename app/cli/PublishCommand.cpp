#include "cli/PublishCommand.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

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

constexpr int kExitPublished = 0;
constexpr int kExitStopped = 1;
constexpr int kExitCannotStart = 2;

int CannotStart(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return kExitCannotStart;
}

// The package folder as the program's paths hold it (ANSI); false with `error` when it is not one.
bool PackageFolder(const std::string& utf8Folder, std::string& ansiFolder, std::string& error) {
    if (!plat::text::Utf8ToAnsi(utf8Folder, ansiFolder)) {
        error = "template folder name cannot be written in the program's code page: " + utf8Folder;
        return false;
    }
    while (ansiFolder.size() > 1 && ansiFolder.back() == '/') ansiFolder.pop_back();
    if (!plat::fs::IsFolder(ansiFolder)) {
        error = "template folder not found: " + utf8Folder;
        return false;
    }
    return true;
}

// The session for the publish: the cookie file's, or a login in the login window.
bool EnsureSession(const CommandLine& line, TessamoIf& library, ILoginWindow* loginWindow, std::string& error) {
    if (line.cookieFile.empty()) {
        if (!loginWindow) {
            error = "not logged in: give --cookies FILE, or run with a display to log in";
            return false;
        }
        if (!loginWindow->LogIn(library, kLoginWindowSeconds)) {
            error = "not logged in: the login window was closed or the login took too long";
            return false;
        }
        return true;
    }
    std::string warning;
    const bool loaded = LoadSessionFile(line.cookieFile, error, warning);
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
    return loaded;
}

// Runs the publish on a worker while this thread delivers the window's messages, as the window's
// UI thread would: the end notice and the categorisation progress.
void Publish(const std::string& folder, const PublishAreas& areas, TessamoIf* library, ILoginWindow* loginWindow,
             CommandLineLog& log, std::FILE* out, PublishOutcome& outcome) {
    plat::messages::Handle window = plat::messages::Register([&](unsigned message, uintptr_t wParam, intptr_t) {
        if (message == WM_OPEN_SHOP_PAGE) {
            std::unique_ptr<std::string> address(reinterpret_cast<std::string*>(wParam));
            outcome.shopFront = plat::text::AnsiToUtf8(*address);
            std::fprintf(out, "shop front: %s\n", outcome.shopFront->c_str());
            std::fflush(out);
        } else if (message == WM_CATEGORIZE_PROGRESS) {
            log.AddLog("正在分类...");
        }
    });
    library->SetNotifyWindow(window);
    CUpLoad upload(library, &log, window);
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        outcome.result = upload.UploadTemplate(folder, areas.mainPage, areas.categories, areas.shopSign, areas.leftArea);
        finished = true;
    });
    const auto deliver = [loginWindow] {
        if (loginWindow) loginWindow->Pump();
        plat::messages::DeliverPending();
    };
    while (!finished) {
        deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    deliver();
    library->SetNotifyWindow(nullptr);
    plat::messages::Unregister(window);
    outcome.published = upload.LastPublishConfirmed();
    log.AddLog(outcome.result ? "模板发布成功" : "模板发布失败");
}

// With --check: the findings go to the log; false when they hold errors (the run stops).
bool CheckPackage(const std::string& folder, const CommandLine& line, CommandLineLog& log, PublishOutcome& outcome) {
    outcome.checks = CheckTemplatePackage(folder, line.areas);
    for (const CheckFinding& finding : *outcome.checks) log.AddLog(FindingLogLine(finding));
    return !HasErrors(*outcome.checks);
}

int Finish(const CommandLine& line, const CommandLineLog& log, PublishOutcome& outcome) {
    outcome.areas = AreaNames(line.areas);
    outcome.log = log.Lines();
    if (line.json) std::printf("%s\n", PublishOutcomeJson(outcome).c_str());
    return outcome.result ? kExitPublished : kExitStopped;
}

}  // namespace

int RunPublishCommand(const CommandLine& line,
                      const std::function<std::unique_ptr<ILoginWindow>()>& makeLoginWindow) {
    std::string folder, error, previousProgramFile;
    PrepareIniFile(plat::shell::ConfigFile(), plat::shell::ProgramFile(), previousProgramFile);
    if (!PackageFolder(line.templateFolder, folder, error)) return CannotStart(error);
    std::FILE* out = line.json ? stderr : stdout;
    CommandLineLog log(out);
    PublishOutcome outcome;
    if (line.check && !CheckPackage(folder, line, log, outcome)) {
        Finish(line, log, outcome);
        return CannotStart("template check found errors in " + line.templateFolder + "; nothing was sent");
    }
    // The window system, when it is needed, outlives the library's login browser.
    std::unique_ptr<ILoginWindow> loginWindow = line.cookieFile.empty() ? makeLoginWindow() : nullptr;
    std::unique_ptr<TessamoIf, void (*)(TessamoIf*)> library(GetTaobaoIf(), FreeTaobaoIf);
    if (!EnsureSession(line, *library, loginWindow.get(), error)) return CannotStart(error);

    plat::dialogs::SetUnattended();
    std::vector<ShownMessage> messages;
    plat::dialogs::SetBoxObserver([&](const std::string& caption, const std::string& text) {
        messages.push_back({plat::text::AnsiToUtf8(caption), plat::text::AnsiToUtf8(text)});
    });
    Publish(folder, line.areas, library.get(), loginWindow.get(), log, out, outcome);
    if (loginWindow) library->CloseLogin();
    plat::dialogs::SetBoxObserver(nullptr);
    outcome.messages = messages;
    // The session as the marketplace left it (it may have renewed cookies), for the next run.
    if (!line.saveCookieFile.empty() && !plat::net::cookies::SaveFile(line.saveCookieFile))
        std::fprintf(stderr, "cannot write cookie file %s\n", line.saveCookieFile.c_str());
    return Finish(line, log, outcome);
}
