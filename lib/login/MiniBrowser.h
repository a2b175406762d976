// The library's general browser window: a top-level window with a web view whose top-level
// document completions reach OnDocumentComplete. Everything runs on the UI thread.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstdint>
#include <memory>
#include <string>

#include <platform/browser.h>

class MiniBrowser {
public:
    MiniBrowser();
    virtual ~MiniBrowser();
    MiniBrowser(const MiniBrowser&) = delete;
    MiniBrowser& operator=(const MiniBrowser&) = delete;

    // Creates the window, hidden, with a silent web view; returns 0. Without a user interface in
    // the process no window comes into being.
    virtual int32_t CreateBrowserWindow();
    // A top-level document completed at `documentUrl`.
    virtual void OnDocumentComplete(const std::u16string& documentUrl);
    // Where the window goes; false (the default) centres it.
    virtual bool GetInitialRect(plat::browser::Rect& rect);

    // True while the window exists (closing or destroying it makes it false again).
    bool HasWindow() const;
    // The window, or null before the first CreateBrowserWindow.
    plat::browser::Window* Window() const { return m_window.get(); }

    // Address and cookie text of the last completed top-level document ("" when none), and
    // whether one completed since the window was last sent to the login page.
    const std::u16string& DocumentUrl() const { return m_documentUrl; }
    const std::u16string& CookieText() const { return m_cookieText; }
    bool DocumentCompleted() const { return m_documentComplete; }

    // Browser events, as the web view reports them.
    void OnStatusTextChange(const std::string& text);
    void OnDownloadComplete();
    void OnBrowserDocumentComplete(const std::string& address, bool topFrame);

protected:
    std::unique_ptr<plat::browser::Window> m_window;
    std::u16string m_documentUrl;
    std::u16string m_cookieText;
    bool m_documentComplete = false;
};
