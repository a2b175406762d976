// The login browser and its login check.
#include "TaobaoLogin.h"

#include <platform/text.h>

#include "Endpoints.h"
#include "tessamo.h"

namespace {

// The browser reports host names in lower case; a configured host may be written otherwise.
std::u16string PageAddress(const std::u16string& host, const char16_t* pathAndQuery) {
    return u"http://" + plat::text::LowerUnits(host) + pathAndQuery;
}

// The address must begin with the page: one that merely contains it (a redirect parameter, say)
// is some other page.
bool BeginsWith(const std::u16string& address, const std::u16string& page) {
    return address.compare(0, page.size(), page) == 0;
}

std::u16string LoginPage() { return PageAddress(endpoints::LoginHost(), u"/member/login.jhtml"); }

TaobaoLogin g_loginBrowser;

}  // namespace

TaobaoLogin& TaobaoLogin::Instance() { return g_loginBrowser; }

int32_t TaobaoLogin::ShowLogin() {
    if (!HasWindow()) CreateBrowserWindow();
    m_loggedIn = false;
    m_documentComplete = false;
    m_cookieText.clear();
    if (!HasWindow()) return kNavigateFailed;
    m_window->Show();
    if (!m_window->Navigate(plat::text::Utf16ToUtf8(LoginPage()))) return kNavigateFailed;
    return 0;
}

bool TaobaoLogin::IsLoggedIn() {
    if (!m_loggedIn) return false;
    if (HasWindow()) m_window->Close();
    return true;
}

void TaobaoLogin::CloseLogin() {
    if (HasWindow()) m_window->Destroy();
}

void TaobaoLogin::OnDocumentComplete(const std::u16string& documentUrl) {
    if (BeginsWith(documentUrl, PageAddress(endpoints::AccountHost(), u"/my_taobao.htm")))
        m_loggedIn = true;
    else if (BeginsWith(documentUrl, PageAddress(endpoints::PortalHost(), u"/?quicklogin=true")))
        m_loggedIn = true;
    else if (BeginsWith(documentUrl, LoginPage()))
        m_loggedIn = false;
}
