// A cookie file as a browser export or an earlier save leaves it: loaded into the cookie store by
// the platform's reader, saved, and loaded again to the same cookies.
#include <algorithm>

#include "FuzzSupport.h"
#include "platform/net.h"

namespace cookies = plat::net::cookies;

namespace {

// The file format cannot hold a cookie whose domain is empty (its reader takes the next field for
// the domain) or begins with '#' (the line reads as a comment): saving leaves such a cookie out.
bool Expressible(const std::string& line) {
    const std::string httpOnly = "#HttpOnly_";
    const size_t start = line.compare(0, httpOnly.size(), httpOnly) == 0 ? httpOnly.size() : 0;
    return start < line.size() && line[start] != '\t' && line[start] != '#';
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
    // The store may hold one cookie twice (libcurl's reader keeps both); once written, they are one.
    std::sort(loaded.begin(), loaded.end());
    loaded.erase(std::unique(loaded.begin(), loaded.end()), loaded.end());

    fuzz::Require(cookies::SaveFile(saved.Path()), "save succeeds");
    cookies::Clear();
    cookies::LoadFile(saved.Path());
    std::vector<std::string> reloaded = cookies::All();
    std::sort(reloaded.begin(), reloaded.end());
    reloaded.erase(std::unique(reloaded.begin(), reloaded.end()), reloaded.end());
    if (reloaded != loaded) {
        for (const auto& line : loaded) std::fprintf(stderr, "loaded:   %s\n", line.c_str());
        for (const auto& line : reloaded) std::fprintf(stderr, "reloaded: %s\n", line.c_str());
    }
    fuzz::Require(reloaded == loaded, "saved cookies load back the same");
    cookies::Clear();
    return 0;
}
