// Message boxes through wxWidgets, or one line on standard error where no one can answer them.
#include "platform/dialogs.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/text.h"

namespace plat::dialogs {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::atomic<bool> g_unattended{false};
std::mutex g_observerLock;
BoxObserver g_observer;

void Observe(const std::string& caption, const std::string& text) {
    std::lock_guard<std::mutex> lock(g_observerLock);
    if (g_observer) g_observer(caption, text);
}

bool HasDisplay() {
    if (g_unattended) return false;
    if (Environment("DISPLAY").empty() && Environment("WAYLAND_DISPLAY").empty()) return false;
    return wxTheApp && wxTheApp->IsGUI();
}

// The report line stays one line so that logs and tests can read it line by line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

Answer Report(const std::string& text, const std::string& caption, Buttons buttons, bool yes) {
    std::string line = "message box: " + OneLine(plat::text::AnsiToUtf8(caption)) + ": " +
                       OneLine(plat::text::AnsiToUtf8(text)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (buttons == Buttons::Ok) return Answer::Ok;
    return yes ? Answer::Yes : Answer::No;
}

long IconStyle(Icon icon) {
    switch (icon) {
    case Icon::Question:
        return wxICON_QUESTION;
    case Icon::Error:
        return wxICON_ERROR;
    case Icon::Information:
        break;
    }
    return wxICON_INFORMATION;
}

Answer ShowDialog(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) {
    wxString message = wxString::FromUTF8(plat::text::AnsiToUtf8(text));
    wxString title = wxString::FromUTF8(plat::text::AnsiToUtf8(caption));
    long style = (buttons == Buttons::Ok ? wxOK : wxYES_NO) | IconStyle(icon);
    int result = wxMessageBox(message, title, style);
    if (buttons == Buttons::Ok) return Answer::Ok;
    return result == wxYES ? Answer::Yes : Answer::No;
}

// Boxes that worker threads wait for, not shown yet; StopAsking answers them.
struct PendingBoxes {
    std::mutex lock;
    bool stopped = false;
    std::map<std::shared_ptr<std::promise<Answer>>, Buttons> waiting;
};

// Never destroyed: a worker may still ask while the process exits.
PendingBoxes& Pending() {
    static PendingBoxes* const pending = new PendingBoxes;
    return *pending;
}

Answer Unanswered(Buttons buttons) {
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

// Takes a waiting box off the list; false when StopAsking answered it already.
bool TakePending(const std::shared_ptr<std::promise<Answer>>& answer) {
    PendingBoxes& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.lock);
    return pending.waiting.erase(answer) > 0 && !pending.stopped;
}

// Windows belong to the UI thread: a worker asks it to show the box and waits for the answer.
Answer AskFromWorker(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) {
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> future = answer->get_future();
    {
        PendingBoxes& pending = Pending();
        std::lock_guard<std::mutex> lock(pending.lock);
        if (pending.stopped) return Report(text, caption, buttons, Unanswered(buttons) == Answer::Yes);
        pending.waiting.emplace(answer, buttons);
    }
    wxTheApp->CallAfter([=] {
        if (TakePending(answer)) answer->set_value(ShowDialog(text, caption, buttons, icon));
    });
    return future.get();
}

}  // namespace

void StopAsking() {
    PendingBoxes& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.lock);
    pending.stopped = true;
    for (const auto& [answer, buttons] : pending.waiting) answer->set_value(Unanswered(buttons));
    pending.waiting.clear();
}

void ResumeAsking() {
    PendingBoxes& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.lock);
    pending.stopped = false;
}

void SetUnattended() { g_unattended = true; }

void SetBoxObserver(BoxObserver observer) {
    std::lock_guard<std::mutex> lock(g_observerLock);
    g_observer = std::move(observer);
}

Answer MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) {
    Observe(caption, text);
    std::string unattended = Environment("ORNAVEL_UNATTENDED");
    if (unattended == "yes" || unattended == "no")
        return Report(text, caption, buttons, unattended == "yes");
    if (!HasDisplay()) return Report(text, caption, buttons, false);
    if (wxIsMainThread()) return ShowDialog(text, caption, buttons, icon);
    return AskFromWorker(text, caption, buttons, icon);
}

}  // namespace plat::dialogs
