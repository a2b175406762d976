// A cookie file as a browser export or an earlier save leaves it: loaded into the cookie store by
// the platform's reader, saved, and loaded again to the same cookies.
#include <algorithm>

#include "FuzzSupport.h"
#include "platform/net.h"

namespace cookies = plat::net::cookies;

namespace {

// A cookie whose domain begins with '#' is written as a comment line: the file format cannot hold
// it, so it is not expected back.
bool Expressible(const std::string& line) {
    return line.empty() || line[0] != '#' || line.compare(0, 10, "#HttpOnly_") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFile scratch("cookies.txt");
    static fuzz::ScratchFile saved("saved.txt");
    cookies::Clear();
    const cookies::FileLoad load = cookies::LoadFile(scratch.Write(data, size));
    fuzz::Require(load.readable, "a written file is readable");
    fuzz::Require(load.cookieLines >= 0, "cookie line count");
    std::vector<std::string> loaded = cookies::All();
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [](const std::string& line) { return !Expressible(line); }),
                 loaded.end());
    std::sort(loaded.begin(), loaded.end());

    fuzz::Require(cookies::SaveFile(saved.Path()), "save succeeds");
    cookies::Clear();
    cookies::LoadFile(saved.Path());
    std::vector<std::string> reloaded = cookies::All();
    std::sort(reloaded.begin(), reloaded.end());
    if (reloaded != loaded) {
        for (const auto& line : loaded) std::fprintf(stderr, "loaded:   %s\n", line.c_str());
        for (const auto& line : reloaded) std::fprintf(stderr, "reloaded: %s\n", line.c_str());
    }
    fuzz::Require(reloaded == loaded, "saved cookies load back the same");
    cookies::Clear();
    return 0;
}
