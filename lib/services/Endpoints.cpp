// The library's names for the shared host table, in UTF-16.
#include "Endpoints.h"

#include <platform/hosts.h>
#include <platform/text.h>

namespace endpoints {
namespace {

// The platform names hosts in ANSI. They are widened for the library's UTF-16 callers.
std::u16string Wide(plat::hosts::Host host) {
    return plat::text::AnsiToUtf16(plat::hosts::Name(host));
}

}  // namespace

using plat::hosts::Host;

std::u16string DesignHost() { return Wide(Host::Design); }
std::u16string PictureHost() { return Wide(Host::Picture); }
std::u16string CategoryHost() { return Wide(Host::Category); }
std::u16string LoginHost() { return Wide(Host::Login); }
std::u16string AccountHost() { return Wide(Host::Account); }
std::u16string PortalHost() { return Wide(Host::Portal); }

// The shop id is narrowed to ANSI for the platform's host pattern, and the resulting host is
// widened back.
std::u16string ShopFrontHost(const std::u16string& shopId) {
    return plat::text::AnsiToUtf16(plat::hosts::ShopFront(plat::text::Utf16ToAnsi(shopId)));
}

// Has no trailing slash, so callers append paths that begin with "/".
std::u16string DesignRoot() { return u"http://" + DesignHost(); }

}  // namespace endpoints
