// The library's general browser window over the platform browser.
#include "MiniBrowser.h"

#include <platform/text.h>

MiniBrowser::MiniBrowser() = default;

MiniBrowser::~MiniBrowser() = default;

int32_t MiniBrowser::CreateBrowserWindow() {
    plat::browser::Events events;
    events.statusText = [this](const std::string& text) { OnStatusTextChange(text); };
    events.downloadComplete = [this] { OnDownloadComplete(); };
    events.documentComplete = [this](const std::string& address, bool topFrame) {
        OnBrowserDocumentComplete(address, topFrame);
    };
    plat::browser::Rect rect;
    const bool placed = GetInitialRect(rect);
    // The window comes hidden; whoever shows it decides when.
    m_window = plat::browser::Window::Create("about:blank", placed ? &rect : nullptr,
                                             std::move(events));
    if (m_window) m_window->SetSilent(true);
    return 0;
}

void MiniBrowser::OnDocumentComplete(const std::u16string&) {}

bool MiniBrowser::GetInitialRect(plat::browser::Rect&) { return false; }

bool MiniBrowser::HasWindow() const { return m_window && m_window->Exists(); }

void MiniBrowser::OnStatusTextChange(const std::string&) {}

// The title follows the address being loaded.
void MiniBrowser::OnDownloadComplete() {
    if (HasWindow() && m_window->HasWebView()) m_window->SetTitle(m_window->LocationUrl());
}

void MiniBrowser::OnBrowserDocumentComplete(const std::string& address, bool topFrame) {
    m_documentUrl.clear();
    // Inner frames complete too; only the page itself counts.
    if (!topFrame || !HasWindow()) return;
    m_documentComplete = true;
    m_documentUrl = plat::text::Utf8ToUtf16(address);
    m_cookieText = plat::text::Utf8ToUtf16(m_window->DocumentCookie());
    OnDocumentComplete(m_documentUrl);
}
