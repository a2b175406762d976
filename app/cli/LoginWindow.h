// The login window as the command line uses it: the library's login browser on a display, polled
// once a second as the main window polls it, while the command line waits.
#pragma once

class TessamoIf;

class ILoginWindow {
public:
    virtual ~ILoginWindow() = default;
    // Opens the library's login browser and waits until the seller has logged in (true), or the
    // window was closed or `seconds` passed (false, the browser closed).
    virtual bool LogIn(TessamoIf& library, int seconds) = 0;
    // Delivers what the window system has for this thread (the library's messages, the browser's
    // events); called over and over while a publish runs on its worker.
    virtual void Pump() = 0;
};
