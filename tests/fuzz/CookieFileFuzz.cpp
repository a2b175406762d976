// A cookie file as a browser export or an earlier save leaves it: loaded into the cookie store by
// the platform's reader, saved, and loaded again to cookies that the store held.
#include <algorithm>

#include "FuzzSupport.h"
#include "platform/net.h"

namespace cookies = plat::net::cookies;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFile scratch("cookies.txt");
    static fuzz::ScratchFile saved("saved.txt");
    cookies::Clear();
    const cookies::FileLoad load = cookies::LoadFile(scratch.Write(data, size));
    fuzz::Require(load.readable, "a written file is readable");
    fuzz::Require(load.cookieLines >= 0, "cookie line count");
    std::vector<std::string> loaded = cookies::All();
    // The store may hold one cookie twice (libcurl's reader keeps both); once written, they are one.
    std::sort(loaded.begin(), loaded.end());
    loaded.erase(std::unique(loaded.begin(), loaded.end()), loaded.end());

    fuzz::Require(cookies::SaveFile(saved.Path()), "save succeeds");
    cookies::Clear();
    cookies::LoadFile(saved.Path());
    std::vector<std::string> reloaded = cookies::All();
    std::sort(reloaded.begin(), reloaded.end());
    reloaded.erase(std::unique(reloaded.begin(), reloaded.end()), reloaded.end());
    // libcurl's reader may merge cookies that the store held apart (names that differ in case, one
    // without a value); what must not happen is a cookie coming back that was not saved.
    const bool nothingNew = std::includes(loaded.begin(), loaded.end(), reloaded.begin(), reloaded.end());
    if (!nothingNew) {
        for (const auto& line : loaded) std::fprintf(stderr, "loaded:   %s\n", line.c_str());
        for (const auto& line : reloaded) std::fprintf(stderr, "reloaded: %s\n", line.c_str());
    }
    fuzz::Require(nothingNew, "saved cookies load back as cookies of the store");
    cookies::Clear();
    return 0;
}
