// A top-level window hosting a web view, for marketplace pages the user works with directly (the
// login). The web view shares nothing with the process's HTTP layer by itself, so the browser copies
// its cookies into the process cookie store (plat::net::cookies) whenever a document completes;
// every later request of the process then carries them.
//
// Everything here runs on the UI thread (the thread running the wx event loop). Events arrive on
// that thread from its event loop, which must keep running while a window is open.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace plat::browser {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Texts are UTF-8. A handler may call any operation of the window, including Close and Destroy.
struct Events {
    // What a status bar would show: the address of the link under the pointer, "" when none.
    std::function<void(const std::string& text)> statusText;
    // A load of the view ended, whether or not it succeeded.
    std::function<void()> downloadComplete;
    // A document finished loading. The cookies the browser holds have reached the process cookie
    // store before this fires. `topFrame` is false for documents of inner frames.
    // A load that fails does not complete a document of its address: the view shows an error page
    // at "about:blank" instead.
    std::function<void(const std::string& address, bool topFrame)> documentComplete;
    // The window is gone: closed by the user or by Close or Destroy. Not called by ~Window.
    std::function<void()> destroyed;
};

class Window {
public:
    // Creates the window hidden: centred, or at `initial` when given. Null when no user interface
    // runs in this process (no wx application or no display). The web view honours the
    // http_proxy and no_proxy environment variables as they are at creation.
    static std::unique_ptr<Window> Create(const std::string& title, const Rect* initial,
                                          Events events);
    // Destroys the window if it still exists; no event fires afterwards.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False once the window is gone; every other operation then does nothing.
    bool Exists() const;
    // False when the window exists but its web view could not be created.
    bool HasWebView() const;

    void Show();
    void Hide();
    bool IsShown() const;
    void SetTitle(const std::string& title);
    std::string Title() const;

    // Starts loading an address. False when there is no web view.
    bool Navigate(const std::string& address);
    // Silent: no script dialog (alert, confirm, prompt) or other box is shown by the page; confirm
    // answers "cancel", prompt answers nothing.
    void SetSilent(bool silent);

    // The address currently shown (changes as soon as a navigation starts).
    std::string LocationUrl() const;
    // Address and cookie text ("name=value; ...", as the page's script sees it) of the last
    // completed top-level document; "" when none.
    std::string DocumentUrl() const;
    std::string DocumentCookie() const;

    // As the user's close button: the window destroys itself. The window is gone on return.
    void Close();
    void Destroy();

    // Runs a script in the top-level document and waits at most timeoutMs for its result (the
    // value converted to text). Runs a nested event loop while waiting. For tests and tools.
    bool RunScript(const std::string& script, std::string* result, int timeoutMs);

    struct State;

private:
    explicit Window(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

// Removes every cookie the web views hold (tests).
void ClearCookies();

}  // namespace plat::browser
