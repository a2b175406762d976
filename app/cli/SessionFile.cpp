/*
 * Loads a cookie file into the process cookie store and checks that it yields a marketplace
 * session. LoadSessionFile hands the file to the platform cookie loader, then asks
 * HasMarketplaceSession whether requests to any of three start pages would now carry a cookie.
 * That check reads the process store, not the file.
 */
#include "cli/SessionFile.h"

#include "platform/net.h"
#include "platform/text.h"
#include "publisher/Endpoints.h"

bool HasMarketplaceSession() {
    // The pages a publish reads first: a session the marketplace knows is sent to them.
    const std::string pages[] = {
        "http://" + app_endpoints::DesignHost() + "/shop/design.htm",
        "http://" + app_endpoints::PictureHost() + "/",
        "http://" + app_endpoints::CategoryHost() + "/",
    };
    // One page that would get a Cookie header is enough. Addresses are converted from ANSI to
    // UTF-8 before the lookup.
    for (const std::string& page : pages)
        if (!plat::net::cookies::HeaderFor(plat::text::AnsiToUtf8(page)).empty()) return true;
    return false;
}

bool LoadSessionFile(const std::string& path, std::string& error, std::string& warning) {
    const plat::net::cookies::FileLoad load = plat::net::cookies::LoadFile(path);
    if (!load.readable) {
        error = "cannot read cookie file " + path;
        return false;
    }
    // The warning does not stop the load; the checks below still decide the result.
    if (load.readableByOthers)
        warning = "warning: cookie file " + path + " can be read by others and holds a live session (chmod 600 it)";
    if (load.cookieLines == 0) {
        error = "cookie file " + path + " is not in the Netscape cookie-file format";
        return false;
    }
    // This runs last because it needs the cookies the loader has just put into the store.
    if (!HasMarketplaceSession()) {
        error = "cookie file " + path + " holds no cookie for the marketplace";
        return false;
    }
    return true;
}
