// The process's one login browser: a browser window on the marketplace's login page that watches
// the addresses of the pages completing in it and keeps a logged-in flag. Constructed when the
// library is loaded, without a window; the window exists from ShowLogin until the login succeeds
// or CloseLogin. UI thread only.
#pragma once
#ifndef TESSAMO_BUILDING_LIBRARY
#error "a header of the library's own; only the library and its tests include it"
#endif
#include <cstdint>
#include <string>

#include "MiniBrowser.h"

class TaobaoLogin : public MiniBrowser {
public:
    static TaobaoLogin& Instance();

    // Creates the window when there is none, clears the flag, shows the window and sends it to the
    // login page. 0 when the navigation started, kNavigateFailed when there is no web view.
    int32_t ShowLogin();
    // False until a page of a successful login completed; then closes the window and stays true
    // until the next ShowLogin.
    bool IsLoggedIn();
    // Destroys the window, if it exists.
    void CloseLogin();

    // The login check on each completed top-level document.
    void OnDocumentComplete(const std::u16string& documentUrl) override;

    bool LoggedInFlag() const { return m_loggedIn; }

private:
    bool m_loggedIn = false;
};
