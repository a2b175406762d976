#include "TraceLog.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "WideFormat.h"
#include "platform/data_folder.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

// Line plus CR LF and the terminating NUL fit in this many characters.
constexpr size_t kLineBufferLength = 512;
const char16_t kLineEnd[] = u"\r\n";

bool SwitchFilePresent() {
    const int probe = open("trace.txt", O_RDONLY | O_CLOEXEC);
    if (probe < 0)
        return false;
    close(probe);
    return true;
}

struct TraceState {
    std::mutex lock;
    int file = -1;
    bool enabled = SwitchFilePresent();
    std::string folder;  // empty: the folder of the program file
    std::string path;

    ~TraceState() { CloseFile(); }
    void CloseFile() {
        if (file >= 0)
            close(file);
        file = -1;
        path.clear();
    }
};

TraceState& State() {
    static TraceState state;
    return state;
}

// Tracing is switched on or off once, when the library is loaded.
[[maybe_unused]] const TraceState& g_stateAtLoad = State();

// The file is named after the day of the first line and kept for the rest of the run.
bool OpenLogFile(TraceState& state, const std::tm& now) {
    char name[32];
    snprintf(name, sizeof name, "Trace%d-%d.log", now.tm_mon + 1, now.tm_mday);
    const std::string folder =
        state.folder.empty() ? plat::shell::DataFolder() : state.folder;
    const std::string path = plat::fs::Join(folder, name);
    // Appending keeps what earlier runs and other processes of the same day wrote.
    state.file = open(plat::fs::ToNative(path).c_str(),
                      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (state.file < 0)
        return false;
    state.path = path;
    return true;
}

std::u16string LinePrefix(const std::tm& now) {
    char prefix[64];
    snprintf(prefix, sizeof prefix, "%d.%d %02d:%02d:%02d--(tid=%d)", now.tm_mon + 1, now.tm_mday,
             now.tm_hour, now.tm_min, now.tm_sec, int(syscall(SYS_gettid)));
    return plat::text::AnsiToUtf16(prefix);
}

}  // namespace

namespace TraceLog {

int Write(const char16_t* format, ...) {
    TraceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.enabled)
        return 0;

    const std::time_t seconds = std::time(nullptr);
    std::tm now{};
    localtime_r(&seconds, &now);
    if (state.file < 0 && !OpenLogFile(state, now))
        return -1;

    std::u16string message;
    va_list args;
    va_start(args, format);
    const bool formatted = FormatWide(message, format, args);
    va_end(args);
    if (!formatted || message.size() > kMaxMessageLength)
        return 0;

    // The line and its CR LF share one fixed buffer: a long line is cut so that CR LF fits.
    std::u16string line = LinePrefix(now) + message;
    const size_t endLength = sizeof kLineEnd / sizeof kLineEnd[0] - 1;
    if (line.size() > kLineBufferLength - 1 - endLength)
        line.resize(kLineBufferLength - 1 - endLength);
    line += kLineEnd;

    const std::string bytes = plat::text::Utf16ToAnsi(line);
    const ssize_t written = write(state.file, bytes.data(), bytes.size());
    return written == ssize_t(bytes.size()) ? 1 : 0;
}

void Reinitialise(const std::string& logFolder) {
    TraceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.CloseFile();
    state.folder = logFolder;
    state.enabled = SwitchFilePresent();
}

std::string FilePath() {
    TraceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.path;
}

}  // namespace TraceLog
