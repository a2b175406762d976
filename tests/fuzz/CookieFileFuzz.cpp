// A cookie file as a browser export or an earlier save leaves it: loaded into the cookie store by
// the platform's reader, saved, and loaded again to the same cookies.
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
    std::sort(loaded.begin(), loaded.end());

    fuzz::Require(cookies::SaveFile(saved.Path()), "save succeeds");
    cookies::Clear();
    cookies::LoadFile(saved.Path());
    std::vector<std::string> reloaded = cookies::All();
    std::sort(reloaded.begin(), reloaded.end());
    fuzz::Require(reloaded == loaded, "saved cookies load back the same");
    cookies::Clear();
    return 0;
}
