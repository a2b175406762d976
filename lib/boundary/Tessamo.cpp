// The library object: construction, the plain setters and the two exported entry points.
#include "Tessamo.h"

#include <new>

#include "InternetSession.h"
#include "platform/agent.h"
#include "platform/text.h"

namespace {
std::u16string TextOrEmpty(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
}  // namespace

// The marketplace serves its pages by browser; the library's requests announce themselves as the
// browser the service was built for. The shared session is opened once per process: a second
// object finds it open and keeps it.
Tessamo::Tessamo() {
    InternetSession::SetAgent(plat::text::AnsiToUtf16(plat::net::kBrowserAgent));
    InternetSession::Get();
}

Tessamo::~Tessamo() = default;

void Tessamo::SetTbToken(const char16_t* token) { m_token = TextOrEmpty(token); }

void Tessamo::SetAuxText(const char16_t* text) { m_auxText = TextOrEmpty(text); }

void Tessamo::SetDesignUrl(const char16_t* url) { m_designUrl = TextOrEmpty(url); }

void Tessamo::SetNotifyWindow(WindowHandle window) { m_notifyWindow = window; }

extern "C" __attribute__((visibility("default"))) TessamoIf* GetTaobaoIf() {
    return new (std::nothrow) Tessamo();
}

extern "C" __attribute__((visibility("default"))) void FreeTaobaoIf(TessamoIf* object) {
    delete static_cast<Tessamo*>(object);
}
