// Bounded event pumping for GUI tests: the UI thread's events (wx and WebKit alike) are processed
// until a condition holds or the time is up; nothing waits without a limit.
#pragma once
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <chrono>
#include <functional>

namespace gui_test {

// Generous, so that a slow machine does not fail a test; a passing test returns much earlier.
constexpr int kPageTimeoutMs = 30000;

inline void PumpOnce() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->DispatchTimeout(20);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();  // also deletes windows whose destruction was deferred
}

// True as soon as `done` holds; false when timeoutMs passed first.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kPageTimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        PumpOnce();
    }
    return true;
}

// Processes events for about `ms` milliseconds.
inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

// Top-level windows that still exist (closed ones are deleted at idle time).
inline size_t TopLevelWindowCount() {
    PumpOnce();
    return wxTopLevelWindows.GetCount();
}

}  // namespace gui_test
